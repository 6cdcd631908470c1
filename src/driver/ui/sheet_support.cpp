/*
 * Carries a page's requests to the property sheet around it and opens the system's colour
 * adjustment dialogs. Apply, reset and help notifications are answered in one place, where apply
 * goes to the library through the function and handle kept in the context. Changes are reported by
 * messages to parent windows, and the size functions first pick their target with FindSheetWindow.
 * The colour dialogs load their library for a single call and look the function up by name. The
 * context must already hold its pages and registrations when a notification arrives.
 */
#include "driver/ui/sheet_support.h"

#include <compstui.h>
#include <prsht.h>

#include <string_view>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/os_version.h"

namespace {

// The sheet needs the page's own handle in wParam to know which page changed. The answer is 1 even
// where the version test keeps the message from being sent.
LRESULT TellParent(HWND page, UINT message) {
  if (GetOsVersionCode() >= kOs2000) SendMessageW(GetParent(page), message, reinterpret_cast<WPARAM>(page), 0);
  return 1;
}

constexpr int kSheetParent = 1, kSheetTab = 2, kSheetSelf = 3;
constexpr char16_t kTabClassPrefix[] = u"SysTabControl";
// The array size includes the terminator, which is taken off: 14 elements give 13 characters. The
// comparison therefore accepts any suffix, as in "SysTabControl32".
constexpr size_t kTabClassPrefixChars = sizeof kTabClassPrefix / sizeof kTabClassPrefix[0] - 1;

bool IsTabControl(HWND window) {
  WCHAR name[64] = {};
  int n = GetClassNameW(window, name, 64);
  // The length is tested first, so a failed call (0) or a shorter class name is refused before the
  // prefix is compared.
  return n >= static_cast<int>(kTabClassPrefixChars) &&
         std::u16string_view(name, kTabClassPrefixChars) == std::u16string_view(kTabClassPrefix);
}

// The halftone library is a system library: it is loaded from the system folder only.
HMODULE LoadHalftoneLibrary() { return LoadLibraryExW(u"htui", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

}  // namespace

BOOL IsOwnPageSheet(const UI_CONTEXT* c) { return c->pageCount > 0 && c->pages[0].kind == kPageDialog; }

BOOL ApplySheetResult(UI_CONTEXT* c) {
  // Registration 0 stands for the sheet only when page 0 is a driver dialog, and the library's
  // function pointer may be null, so both are tested before the call.
  if (!IsOwnPageSheet(c) || !c->pfnComPropSheet) return FALSE;
  LONG_PTR answer = c->pfnComPropSheet(c->hComPropSheet, CPSFUNC_SET_RESULT,
                                       static_cast<LPARAM>(c->registrations[0].handle), CPSUI_OK);
  return answer > 0 ? TRUE : FALSE;
}

std::optional<INT_PTR> AnswerSheetNotification(HWND page, UI_CONTEXT* c, UINT code) {
  switch (code) {
    case PSN_APPLY:
      // A dialog procedure hands a notification's result to the sheet through DWLP_MSGRESULT; its
      // return value only says whether the message was handled.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return ApplySheetResult(c);
    case PSN_RESET: return IsOwnPageSheet(c);
    case PSN_HELP: return TRUE;
    default: return std::nullopt;
  }
}

LRESULT MarkPageChanged(HWND page) { return TellParent(page, PSM_CHANGED); }
LRESULT MarkPageUnchanged(HWND page) { return TellParent(page, PSM_UNCHANGED); }

LRESULT NotifySheetChanged(HWND window, int level) {
  if (GetOsVersionCode() < kOs2000) return 1;
  if (level != 0 && level != 1) return 0;
  HWND target = GetParent(window);
  if (level == 1) target = GetParent(target);
  SendMessageW(target, PSM_CHANGED, 0, 0);
  return 1;
}

void AddContextHelpStyle(HWND window, UINT flags) {
  if (flags & 1) AddContextHelpStyle(window);
}

void AddContextHelpStyle(HWND window) {
  // The new bit is combined with the style read back from the window, so the other extended styles
  // stay.
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_CONTEXTHELP);
}

HWND FindSheetWindow(HWND window, int which) {
  switch (which) {
    case kSheetParent:
      return GetParent(window);
    case kSheetTab:
      // The search starts after the window in sibling order and never looks back, so a tab control
      // placed before it is not found.
      for (HWND next = GetWindow(window, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT))
        if (IsTabControl(next)) return next;
      return nullptr;
    case kSheetSelf:
      return window;
    default:
      return nullptr;
  }
}

int GetSheetWindowSize(HWND window, SIZE* size, int which, UINT message) {
  // During WM_INITDIALOG, or without a place for the result, the function leaves before any window
  // is looked up. On every 0 answer *size stays as it was.
  if (message == WM_INITDIALOG || !size) return 0;
  HWND target = FindSheetWindow(window, which);
  RECT r{};
  if (!target || !GetWindowRect(target, &r)) return 0;
  *size = SIZE{r.right - r.left, r.bottom - r.top};
  return 1;
}

int SetSheetWindowSize(HWND window, const SIZE* size, int which, UINT message) {
  if (message == WM_INITDIALOG) return 0;
  return SetSheetWindowSize(window, size, which);
}

int SetSheetWindowSize(HWND window, const SIZE* size, int which) {
  HWND target = FindSheetWindow(window, which);
  if (!target || !size) return 0;
  // SWP_NOMOVE makes the two zero coordinates ignored, and SWP_NOZORDER does the same for the null
  // insert-after window. SWP_FRAMECHANGED has the frame recalculated even if the size is the same.
  return SetWindowPos(target, nullptr, 0, 0, size->cx, size->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED) ? 1
                                                                                                              : 0;
}

LONG_PTR SetPageUserData(HWND page, LONG_PTR value) { return SetWindowLongPtrW(page, DWLP_USER, value); }
LONG_PTR GetPageUserData(HWND page) { return GetWindowLongPtrW(page, DWLP_USER); }

LONG ShowColorAdjustment(const UI_CONTEXT* c, COLORADJUSTMENT* adjustment, BOOL updatePermission,
                         BOOL monochromeOnly) {
  // Must stay in scope until the dialog has closed, because the function pointer found below is
  // valid only while the library is loaded.
  ScopedLibrary library(LoadHalftoneLibrary());
  if (!library) return -1;
  auto show = reinterpret_cast<PFN_HTUI_ColorAdjustmentW>(GetProcAddress(library.get(), "HTUI_ColorAdjustmentW"));
  if (!show) return -1;
  return show(const_cast<LPWSTR>(c->printerName), nullptr, nullptr, adjustment, monochromeOnly, updatePermission);
}

LONG ShowDeviceColorAdjustment(const UI_CONTEXT* c, const DEVHTADJDATA* record, BOOL changeAllowed, BOOL monochrome) {
  if (!record) return -1;
  // The flags and pointers are changed in a copy, since the caller's record is const. The copy is
  // shallow: its pointers still lead to the caller's halftone data.
  DEVHTADJDATA copy = *record;
  copy.DeviceFlags = monochrome == 0 ? DEVHTADJF_COLOR_DEVICE : 0;
  if (!changeAllowed) {  // shown, not changed
    // The adjusted settings move to the default slot before their own pointer is cleared; in the
    // opposite order they would be lost and the dialog would have nothing to show.
    copy.pDefHTInfo = copy.pAdjHTInfo;
    copy.pAdjHTInfo = nullptr;
  }
  ScopedLibrary library(LoadHalftoneLibrary());
  if (!library) return -1;
  auto show = reinterpret_cast<PFN_HTUI_DeviceColorAdjustmentW>(
      GetProcAddress(library.get(), "HTUI_DeviceColorAdjustmentW"));
  if (!show) return -1;
  return show(const_cast<LPWSTR>(c->printerName), &copy);
}

int RefreshPublicDevMode(UI_CONTEXT* c) {
  InitPublicDevMode(c->devMode, c->printerName);
  return 1;
}
