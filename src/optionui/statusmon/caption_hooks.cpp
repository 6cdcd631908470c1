/*
 * Brings a dialog or message box of the calling thread to the front and makes it topmost when it
 * starts up under the expected title. The constructor stores window and title before it installs a
 * WH_CALLWNDPROC hook, since the callbacks read them from the thread's own state; the destructor
 * unhooks and clears that state. Both callbacks pass every message on.
 */
#include "caption_hooks.h"

#include "main_wnd.h"
#include "statusmon_messages.h"

namespace {

struct HookState {
  HHOOK hook = nullptr;
  CMainWnd* wnd = nullptr;
  CString title;
};

// One state per thread, so workers do not disturb each other. A thread can hold just one
// CaptionHook at a time, as a second would overwrite the handle of the first.
thread_local HookState hook_state;

bool CaptionIsTitle(HWND hwnd) {
  WCHAR caption[260] = {};
  GetWindowTextW(hwnd, caption, 260);
  return hook_state.title == caption;
}

void ForegroundThroughInput(HWND hwnd) {
  const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  const DWORD self = GetCurrentThreadId();
  // Windows limits which thread may set the foreground window; sharing input with the current
  // foreground thread during the call lets the request through. A thread cannot attach to itself,
  // so that case is left out.
  const bool attach = foreground != 0 && foreground != self;
  if (attach) AttachThreadInput(self, foreground, TRUE);
  SetForegroundWindow(hwnd);
  if (attach) AttachThreadInput(self, foreground, FALSE);
}

void TopMost(HWND hwnd) { SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE); }

const CWPSTRUCT* Seen(int code, LPARAM lParam) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code < 0 || !cwp || !IsWindow(cwp->hwnd)) return nullptr;
  return cwp;
}

}  // namespace

CaptionHook::CaptionHook(CMainWnd* wnd, const CString& title, bool message_box) {
  hook_state.wnd = wnd;
  hook_state.title = title;
  hook_state.hook = SetWindowsHookExW(WH_CALLWNDPROC, message_box ? &CallWndHookMessageBox : &CallWndHookDialog,
                                      nullptr, GetCurrentThreadId());
}

CaptionHook::~CaptionHook() {
  if (hook_state.hook) UnhookWindowsHookEx(hook_state.hook);
  hook_state = HookState{};
}

LRESULT CALLBACK CallWndHookDialog(int code, WPARAM wParam, LPARAM lParam) {
  if (const CWPSTRUCT* cwp = Seen(code, lParam)) {
    if ((cwp->message == WM_INITDIALOG || cwp->message == WM_LMUI_RAISE_DIALOG) && CaptionIsTitle(cwp->hwnd)) {
      if (hook_state.wnd && hook_state.wnd->IsFeedDialog(cwp->hwnd)) {
        SetForegroundWindow(cwp->hwnd);
      } else {
        ForegroundThroughInput(cwp->hwnd);
      }
      TopMost(cwp->hwnd);
    }
  }
  return CallNextHookEx(hook_state.hook, code, wParam, lParam);
}

LRESULT CALLBACK CallWndHookMessageBox(int code, WPARAM wParam, LPARAM lParam) {
  if (const CWPSTRUCT* cwp = Seen(code, lParam)) {
    if (cwp->message == WM_INITDIALOG && CaptionIsTitle(cwp->hwnd)) {
      if (hook_state.wnd && hook_state.wnd->ForceForeground()) {
        ForegroundThroughInput(cwp->hwnd);
      } else {
        SetForegroundWindow(cwp->hwnd);
      }
      TopMost(cwp->hwnd);
    }
  }
  return CallNextHookEx(hook_state.hook, code, wParam, lParam);
}
