// Context help: the right mouse button's context menu request, F1's help request, and the help ids a
// window carries (from its dialog template, or set). Included by <winuser.h>.
//
// DefWindowProcW turns WM_RBUTTONUP into WM_CONTEXTMENU to the window itself (wParam the window, lParam
// the screen point) and hands WM_CONTEXTMENU and WM_HELP on to a child's parent (WM_HELP also to a
// top-level window's owner). F1 in a dialog sends WM_HELP to the window that has the focus, with a
// HELPINFO naming that window, its control id and its context help id.
#pragma once

#ifndef WM_CONTEXTMENU
#define WM_CONTEXTMENU 0x007B
#endif
#ifndef WM_RBUTTONDOWN
#define WM_RBUTTONDOWN 0x0204
#endif
#ifndef WM_RBUTTONUP
#define WM_RBUTTONUP 0x0205
#endif
#ifndef MK_RBUTTON
#define MK_RBUTTON 0x0002
#endif
#ifndef VK_F1
#define VK_F1 0x70
#endif

#define WS_EX_CONTEXTHELP 0x00000400L

#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;
static_assert(sizeof(HELPINFO) == 40 && offsetof(HELPINFO, hItemHandle) == 16 && offsetof(HELPINFO, MousePos) == 32);

// FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist; 0 for one without an id.
WINBASEAPI BOOL WINAPI SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId);
WINBASEAPI DWORD WINAPI GetWindowContextHelpId(HWND hWnd);
