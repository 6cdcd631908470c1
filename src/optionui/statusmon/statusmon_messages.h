// Window messages between the command window, its dialogs, the runtime and the preview viewer.
#pragma once
#include <windows.h>

inline constexpr UINT WM_LMUI_REQUEST = 1125;       // from the runtime: wParam 24, lParam the delivery
inline constexpr UINT WM_LMUI_CLOSE_DIALOG = 1126;  // ends a progress dialog
inline constexpr UINT WM_LMUI_RAISE_DIALOG = 1127;  // a dialog to itself at the end of its set-up
inline constexpr UINT WM_LMUI_ENABLE_STOP = 1128;   // wParam 1 enable, 0 disable
inline constexpr UINT WM_LMUI_QUIT = 1129;
inline constexpr UINT WM_PRINTING_SET_COUNT = WM_APP + 1;
inline constexpr UINT WM_PRINTING_SET_MODE = WM_APP + 2;

inline constexpr UINT WM_VIEWER_HWND = WM_APP + 1;     // wParam: the viewer's window
inline constexpr UINT WM_VIEWER_COMMAND = WM_APP + 2;  // to the viewer
inline constexpr UINT WM_VIEWER_VALUE = WM_APP + 3;    // wParam: the value
inline constexpr UINT WM_VIEWER_NOTIFY = WM_APP + 4;   // to the viewer
inline constexpr UINT WM_VIEWER_DONE = WM_APP + 5;

inline constexpr DWORD kPrintModeNormal = 16;
inline constexpr DWORD kPrintModeOneByOne = 17;
inline constexpr DWORD kPrintModeReverse = 18;
