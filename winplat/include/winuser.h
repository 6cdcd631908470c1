// Windows, messages and dialogs.
//
// This header grows in parts. The part below marked "message boxes and the broadcast" belongs to the
// headless message boxes (answered by the machine's scripted user, see <winplat/ui_agent_control.h>)
// and to the recorded broadcast; the window manager adds windows, messages and dialogs after it.
#pragma once
#include "winerror.h"
#include "winnt.h"

// ---- message boxes and the broadcast --------------------------------------------------------------

// Buttons (MB_TYPEMASK).
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// Icons (MB_ICONMASK).
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_USERICON 0x00000080u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONMASK 0x000000F0u
// Default button (MB_DEFMASK).
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
// Modality and the rest.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_MODEMASK 0x00003000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_MISCMASK 0x0000C000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u

// Dialog results.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
#ifndef IDTIMEOUT
#define IDTIMEOUT 32000
#endif
#define MB_TIMEDOUT 32000

#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1576
#endif

// Every box is shown to the scripted user of the caller's session (headless) and recorded in the
// machine's ui.log. A NULL caption is "Error", as on Windows.
WINBASEAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// 0xFFFFFFFF is the simple beep; the MB_ICON* values name the system sounds.
WINBASEAPI BOOL WINAPI MessageBeep(UINT uType);
WINBASEAPI int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
WINBASEAPI int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId);
WINBASEAPI int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD wLanguageId);
// Closes itself after dwMilliseconds (0: never) and then returns MB_TIMEDOUT.
WINBASEAPI int WINAPI MessageBoxTimeoutW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId,
                                         DWORD dwMilliseconds);

// Messages sent to every top-level window.
#define HWND_BROADCAST ((HWND)(ULONG_PTR)0xffff)
#define WM_DEVMODECHANGE 0x001B
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
#define SMTO_ERRORONEXIT 0x0020

// HWND_BROADCAST with WM_DEVMODECHANGE (lParam: the device name) is recorded in the machine's ui.log and
// returns nonzero (top-level windows of other programs are not simulated); a window of this process gets
// the message through its owner thread's queue (see the windows and messages section below).
WINBASEAPI LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                              UINT uTimeout, PDWORD_PTR lpdwResult);

// ---- end of message boxes and the broadcast --------------------------------------------------------

#include "winplat/api/resources.h"

// Icons and bitmaps from a module's resources. NULL hInstance: the system's icons (IDI_*).
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_ERROR MAKEINTRESOURCEW(32513)
#define IDI_HAND IDI_ERROR
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_WARNING MAKEINTRESOURCEW(32515)
#define IDI_EXCLAMATION IDI_WARNING
#define IDI_INFORMATION MAKEINTRESOURCEW(32516)
#define IDI_ASTERISK IDI_INFORMATION
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)

WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon);
// An icon drawn into a device context at its size or at cx by cy; LR_VGACOLOR asks LoadImageW for the
// image's 16-colour form where the module has one.
#define LR_VGACOLOR 0x00000080
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_DEFAULTSIZE 0x0008
WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                                  UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);

// ---- windows and messages ---------------------------------------------------------------------------
// Windows without a screen: a window belongs to the thread that created it and exists to receive
// messages through its procedure. Each thread has its own message queue; messages sent from another
// thread of the process run on the owner thread while it reads its queue (GetMessageW, PeekMessageW,
// MsgWaitForMultipleObjects(Ex), WaitMessage) or waits in a SendMessage of its own. When a thread ends,
// its windows go with it (without further messages) and senders still waiting on it are answered.

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;
static_assert(sizeof(WNDCLASSEXW) == 80 && offsetof(WNDCLASSEXW, lpfnWndProc) == 8);
static_assert(offsetof(WNDCLASSEXW, hInstance) == 24 && offsetof(WNDCLASSEXW, lpszClassName) == 64);

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;
static_assert(sizeof(WNDCLASSW) == 72 && offsetof(WNDCLASSW, lpfnWndProc) == 8);
static_assert(offsetof(WNDCLASSW, lpszClassName) == 64);

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
} MSG, *PMSG, *LPMSG;
static_assert(sizeof(MSG) == 48 && offsetof(MSG, message) == 8 && offsetof(MSG, wParam) == 16);
static_assert(offsetof(MSG, lParam) == 24 && offsetof(MSG, time) == 32 && offsetof(MSG, pt) == 36);

// WM_CREATE / WM_NCCREATE: lParam points to this; lpCreateParams is CreateWindowExW's lpParam.
typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;
static_assert(sizeof(CREATESTRUCTW) == 80 && offsetof(CREATESTRUCTW, style) == 48);
static_assert(offsetof(CREATESTRUCTW, lpszClass) == 64 && offsetof(CREATESTRUCTW, dwExStyle) == 72);

// WM_COPYDATA: lParam points to this, wParam is the sender's window.
typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;
static_assert(sizeof(COPYDATASTRUCT) == 24 && offsetof(COPYDATASTRUCT, lpData) == 16);

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ENDSESSION 0x0016
#define WM_SETTINGCHANGE 0x001A
#define WM_COPYDATA 0x004A
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

// The parent of a message-only window.
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define CW_USEDEFAULT ((int)0x80000000)

// Window styles (kept, not drawn).
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_EX_TOOLWINDOW 0x00000080L

// Window data indexes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)

// PeekMessageW.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Queue states for MsgWaitForMultipleObjects(Ex).
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
#define MWMO_INPUTAVAILABLE 0x0004

#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#endif
#ifndef ERROR_CLASS_HAS_WINDOWS
#define ERROR_CLASS_HAS_WINDOWS 1412
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444
#endif
#ifndef ERROR_MESSAGE_SYNC_ONLY
#define ERROR_MESSAGE_SYNC_ONLY 1159
#endif
#ifndef ERROR_WINDOW_OF_OTHER_THREAD
#define ERROR_WINDOW_OF_OTHER_THREAD 1408
#endif

// Classes are per process, named, case-insensitive; the atom is also accepted as MAKEINTATOM.
WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpWndClass);
WINBASEAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass);
// ERROR_CLASS_HAS_WINDOWS while a window of the class exists.
WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);

// The window belongs to the calling thread; its procedure gets WM_NCCREATE and WM_CREATE before this
// returns (-1 from WM_CREATE, or FALSE from WM_NCCREATE, destroys it: NULL). Nothing is drawn. WS_CHILD
// makes a child of hWndParent (ERROR_TLW_WITH_WSCHILD without one); otherwise hWndParent (its top-level
// window) owns the new top-level window. A top-level window is listed for the machine's other processes.
WINBASEAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowW(c, w, s, x, y, cx, cy, p, m, i, l) CreateWindowExW(0, c, w, s, x, y, cx, cy, p, m, i, l)
// Only the owner thread (ERROR_ACCESS_DENIED otherwise); its owned windows first, then WM_DESTROY (before
// the children's) and WM_NCDESTROY (after theirs), then the handle is dead.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd);
// WM_CLOSE destroys the window, SC_CLOSE sends WM_CLOSE; WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH keep
// the window's text; everything else is 0.
WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The previous value; 0 with the last error set on failure (ERROR_INVALID_INDEX for an unknown index).
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The owner thread's id (0 for a window that does not exist); *lpdwProcessId its process (another
// process's top-level windows included).
WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
// Top-level windows by class and/or title (NULL: any): this process's in Z order, then those of the
// machine's other processes, newest first (a class atom names a class of this process only);
// message-only windows are found only by FindWindowExW with HWND_MESSAGE as the parent.
WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
WINBASEAPI HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);

// Sending: the procedure runs on the owner thread; from the owner thread itself it is a plain call.
WINBASEAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// SendMessageTimeoutW (declared above) reaches these windows too. A receiver that has not read its queue
// for 5 seconds counts as hung. Time-out: 0 with ERROR_TIMEOUT; a window destroyed or an owner thread
// that ends during the wait: 0 with ERROR_INVALID_WINDOW_HANDLE.
// Posting: queued for the owner thread, read in order. A top-level window of another process of the
// machine is reached through that process (integer parameters only: a message that carries a pointer,
// such as WM_SETTEXT or WM_COPYDATA, fails with ERROR_INVALID_PARAMETER); a message-only window of another
// process is not known here (ERROR_INVALID_WINDOW_HANDLE).
WINBASEAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// A thread of this process that has a message queue (made by its first message or window call); else
// ERROR_INVALID_THREAD_ID.
WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
WINBASEAPI void WINAPI PostQuitMessage(int nExitCode);

// 0 on WM_QUIT, -1 with the last error for a bad window, else nonzero. Sent messages are handled first.
WINBASEAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* lpMsg);
// The procedure's result; WM_TIMER with a TIMERPROC in lParam calls that.
WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* lpMsg);
WINBASEAPI BOOL WINAPI WaitMessage(void);
// WAIT_OBJECT_0 + nCount when input of dwWakeMask is in the queue (new since the last read, unless
// MWMO_INPUTAVAILABLE). Sent messages wake it with QS_SENDMESSAGE; the next PeekMessageW handles them.
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                                  DWORD dwMilliseconds, DWORD dwWakeMask);
WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                                    DWORD dwWakeMask, DWORD dwFlags);
// Inside a procedure run for another thread's send: gives the sender its result now.
WINBASEAPI BOOL WINAPI ReplyMessage(LRESULT lResult);
WINBASEAPI BOOL WINAPI InSendMessage(void);

// Timers fire as WM_TIMER (wParam the id, lParam the TIMERPROC) in the owner thread's queue. hWnd NULL: a
// thread timer whose id is chosen by the system.
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
WINBASEAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- end of windows and messages --------------------------------------------------------------------

#include "winplat/api/user_windows.h"
#include "winplat/api/controls.h"
#include "winplat/api/context_help.h"
