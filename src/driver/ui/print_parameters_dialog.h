// The print-parameters page: a property-page template with one button that no sheet of the driver
// adds; it offers the About box too.
#pragma once
#include <windows.h>

inline constexpr int kPrintParametersDialogId = 111;
inline constexpr int kPrintParametersButtonId = 303;
inline constexpr int kAboutCommandId = 194;

INT_PTR CALLBACK PrintParametersDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
