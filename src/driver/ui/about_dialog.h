// The About box of the driver's name and version, opened from the pages.
#pragma once
#include <windows.h>

inline constexpr int kAboutDialogId = 121;

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The About box of `module`, modal over `owner`, with `value` (a sheet context or 0) as its parameter;
// the dialog's result.
INT_PTR ShowAboutDialog(HMODULE module, HWND owner, LPARAM value);
