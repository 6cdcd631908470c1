#include "driver/ui/page_help.h"

#include <prsht.h>

UI_CONTEXT* PageContext(HWND page) {
  auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  return sheetPage ? reinterpret_cast<UI_CONTEXT*>(sheetPage->lParam) : nullptr;
}

void ShowPageHelp(const UI_CONTEXT*) {}
void ShowContextHelpMenu(HWND, HWND, LPARAM, const int*) {}
void ShowPopupHelp(HWND, int, UINT) {}
BOOL CALLBACK DisableChildProc(HWND child, LPARAM) {
  EnableWindow(child, FALSE);
  return TRUE;
}
BOOL CALLBACK FindChildAtPointProc(HWND, LPARAM) { return TRUE; }
void DisableAllControls(HWND page) { EnumChildWindows(page, DisableChildProc, 0); }
