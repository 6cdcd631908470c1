#include "driver/ui/about_dialog.h"

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, IDOK);  // Escape closes it as OK does
    return TRUE;
  }
  return FALSE;
}

INT_PTR ShowAboutDialog(HMODULE module, HWND owner, LPARAM value) {
  return DialogBoxParamW(module, MAKEINTRESOURCEW(kAboutDialogId), owner, AboutDialogProc, value);
}
