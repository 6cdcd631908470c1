// Keys a dialog takes for itself: Tab moves the focus among the tab stops, Enter presses the default
// button (IDOK when none is set), Escape presses Cancel; a control that asks for them keeps them.
#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/context_help.h"
#include "user/dialog_state.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

constexpr LRESULT kWantTab = 0x0002, kWantAllKeys = 0x0004;

bool inside(HWND dlg, HWND h) { return h == dlg || IsChild(dlg, h); }

WORD default_id(HWND dlg) {
  LRESULT r = SendMessageW(dlg, DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : static_cast<WORD>(IDOK);
}

void press(HWND dlg, WORD id) {
  HWND item = GetDlgItem(dlg, id);
  if (item && !IsWindowEnabled(item)) return;
  SendMessageW(dlg, WM_COMMAND, MAKELONG(id, 0), reinterpret_cast<LPARAM>(item));
}

// True when the dialog handled the key itself.
bool dialog_key(HWND dlg, const MSG& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_CHAR) return false;
  WPARAM key = m.wParam;
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE) return false;
  LRESULT code = m.hwnd != dlg ? SendMessageW(m.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&m)) : 0;
  if ((code & kWantAllKeys) || (key == VK_TAB && (code & kWantTab))) return false;
  if (m.message == WM_CHAR) return true;  // the key's character goes nowhere
  if (key == VK_TAB)
    SendMessageW(dlg, WM_NEXTDLGCTL, 0, 0);
  else
    press(dlg, key == VK_RETURN ? default_id(dlg) : static_cast<WORD>(IDCANCEL));
  return true;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
  return winplat::edge::call("IsDialogMessageW", FALSE, [&]() -> BOOL {
    if (!lpMsg || !IsWindow(hDlg) || !lpMsg->hwnd || !u::inside(hDlg, lpMsg->hwnd)) return FALSE;
    if (!u::dialog_key(hDlg, *lpMsg) && !u::help_key(hDlg, *lpMsg)) {
      TranslateMessage(lpMsg);
      DispatchMessageW(lpMsg);
    }
    return TRUE;
  });
}
