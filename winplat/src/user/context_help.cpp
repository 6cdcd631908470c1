// Context help ids of windows, and the requests for help: the right button's context menu and F1.
#include "user/context_help.h"

#include "base/api_edge.h"
#include "modules/virtual_modules.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

HWND next_up(HWND h, bool owner_too) {
  if (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) return GetParent(h);
  return owner_too ? GetWindow(h, GW_OWNER) : nullptr;
}

LPARAM screen_point(HWND h, LPARAM client) {
  POINT p{static_cast<short>(LOWORD(client)), static_cast<short>(HIWORD(client))};
  ClientToScreen(h, &p);
  return MAKELPARAM(p.x, p.y);
}

}  // namespace

bool context_help_default(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_RBUTTONUP:
      SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), screen_point(h, lp));
      return true;
    case WM_CONTEXTMENU:
    case WM_HELP:
      if (HWND up = next_up(h, msg == WM_HELP)) result = SendMessageW(up, msg, wp, lp);
      return true;
    default:
      return false;
  }
}

bool help_key(HWND dlg, const MSG& m) {
  if (m.message != WM_KEYDOWN || m.wParam != VK_F1) return false;
  HWND focus = GetFocus();
  HWND item = focus && (focus == dlg || IsChild(dlg, focus)) ? focus : m.hwnd;
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = GetDlgCtrlID(item);
  info.hItemHandle = item;
  info.dwContextId = GetWindowContextHelpId(item);
  SendMessageW(item, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  return true;
}

void keep_template_help_id(HWND h, DWORD help_id) {
  if (help_id) SetWindowContextHelpId(h, help_id);
}

}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI BOOL WINAPI SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId) {
  return winplat::edge::call("SetWindowContextHelpId", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    w->context_help_id = dwContextHelpId;
    return TRUE;
  });
}

WINBASEAPI DWORD WINAPI GetWindowContextHelpId(HWND hWnd) {
  return winplat::edge::call("GetWindowContextHelpId", DWORD{0}, [&]() -> DWORD {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
    return w->context_help_id;
  });
}

namespace {

const bool g_user32_help = winplat::modules::register_virtual_exports(
    u"user32.dll",
    {{"SetWindowContextHelpId", &SetWindowContextHelpId}, {"GetWindowContextHelpId", &GetWindowContextHelpId}});

}  // namespace
