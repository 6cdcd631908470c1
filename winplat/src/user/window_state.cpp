// Shown, enabled, focus, active and foreground: kept per window, per thread and per machine.
#include "base/api_edge.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/controls/control_surface.h"
#include "user/user_state.h"
#include "user/window_registry.h"

namespace winplat::user {
namespace {

// Sets or clears `bit` in the window's style; the previous state, nullopt for a window that is not.
std::optional<bool> change_style(HWND h, DWORD bit, bool on) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return std::nullopt;
  bool was = (w->style & bit) != 0;
  w->style = on ? (w->style | bit) : (w->style & ~bit);
  return was;
}

HWND root(HWND h, DispatcherLock& lock) {
  auto w = find_window(h, lock);
  while (w && w->is_child()) w = find_window(w->parent, lock);
  return w ? w->handle : nullptr;
}

// The thread's focus moves to h (NULL: nowhere); the window that had it. A dialog the focus leaves for
// another window keeps its control as the one to take the focus again when the dialog gets it back.
HWND move_focus(HWND h) {
  HWND old = nullptr;
  {
    auto& q = current_queue();
    auto lock = kernel::lock_dispatcher();
    old = q.focus;
    if (old == h) return old;
    q.focus = h;
    HWND left = old ? root(old, lock) : nullptr;
    if (left && left != old && (!h || root(h, lock) != left)) {
      auto w = find_window(left, lock);
      if (w && w->dialog) w->dialog->last_focus = old;
    }
    if (h) q.active = root(h, lock);
  }
  if (old) deliver_sent(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (h) deliver_sent(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

// The focus window is h or inside h.
bool holds_focus(HWND h) {
  auto& q = current_queue();
  auto lock = kernel::lock_dispatcher();
  for (auto w = find_window(q.focus, lock); w; w = w->is_child() ? find_window(w->parent, lock) : nullptr)
    if (w->handle == h) return true;
  return false;
}

bool visible(HWND h) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return false;
  for (; w; w = w->is_child() ? find_window(w->parent, lock) : nullptr)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

std::optional<DWORD> owner_thread(HWND h) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return std::nullopt;
  return w->tid;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  return winplat::edge::call("ShowWindow", FALSE, [&]() -> BOOL {
    bool show = nCmdShow != SW_HIDE;
    auto was = u::change_style(hWnd, WS_VISIBLE, show);
    if (!was) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (*was != show) {
      u::notify(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
      u::republish(hWnd);
      if (show) u::controls::paint_surfaces(hWnd);
    }
    if (!show && u::holds_focus(hWnd)) u::move_focus(nullptr);
    return *was ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  return winplat::edge::call("EnableWindow", FALSE, [&]() -> BOOL {
    auto was_disabled = u::change_style(hWnd, WS_DISABLED, !bEnable);
    if (!was_disabled) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (*was_disabled == (bEnable != FALSE)) u::notify(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    if (!bEnable && u::holds_focus(hWnd)) u::move_focus(nullptr);
    return *was_disabled ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI IsWindowVisible(HWND hWnd) {
  return winplat::edge::call("IsWindowVisible", FALSE, [&]() -> BOOL { return u::visible(hWnd) ? TRUE : FALSE; });
}

WINBASEAPI BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  return winplat::edge::call("IsWindowEnabled", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI UpdateWindow(HWND hWnd) {
  return winplat::edge::call("UpdateWindow", FALSE, [&]() -> BOOL {
    return IsWindow(hWnd) ? TRUE : u::fail(ERROR_INVALID_WINDOW_HANDLE);
  });
}

WINBASEAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) {
  return winplat::edge::call("InvalidateRect", FALSE, [&]() -> BOOL {
    if (!hWnd) return TRUE;
    if (!IsWindow(hWnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    u::controls::paint_surfaces(hWnd);
    return TRUE;
  });
}

WINBASEAPI HWND WINAPI SetFocus(HWND hWnd) {
  return winplat::edge::call("SetFocus", nullptr, [&]() -> HWND {
    if (hWnd) {
      auto tid = u::owner_thread(hWnd);
      if (!tid) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
      if (*tid != k::current_thread_id()) return SetLastError(ERROR_ACCESS_DENIED), nullptr;
    }
    return u::move_focus(hWnd);
  });
}

WINBASEAPI HWND WINAPI GetFocus(void) {
  return winplat::edge::call("GetFocus", nullptr, [&]() -> HWND {
    auto& q = u::current_queue();
    auto lock = k::lock_dispatcher();
    return q.focus;
  });
}

WINBASEAPI HWND WINAPI SetActiveWindow(HWND hWnd) {
  return winplat::edge::call("SetActiveWindow", nullptr, [&]() -> HWND {
    auto& q = u::current_queue();
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    if (w->tid != k::current_thread_id()) return SetLastError(ERROR_ACCESS_DENIED), nullptr;
    HWND old = q.active;
    q.active = u::root(hWnd, lock);
    return old;
  });
}

WINBASEAPI HWND WINAPI GetActiveWindow(void) {
  return winplat::edge::call("GetActiveWindow", nullptr, [&]() -> HWND {
    auto& q = u::current_queue();
    auto lock = k::lock_dispatcher();
    return q.active;
  });
}

WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  return winplat::edge::call("SetForegroundWindow", FALSE, [&]() -> BOOL {
    HWND top = nullptr;
    {
      auto lock = k::lock_dispatcher();
      if (auto w = u::find_window(hWnd, lock)) {
        top = u::root(hWnd, lock);
        u::state(lock).foreground = top;
        if (auto q = u::find_queue(w->tid, lock)) q->active = top;
      }
    }
    if (!top && u::foreign_window(hWnd)) top = hWnd;
    if (!top) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    u::set_machine_foreground(top);
    return TRUE;
  });
}

WINBASEAPI HWND WINAPI GetForegroundWindow(void) {
  return winplat::edge::call("GetForegroundWindow", nullptr, [&]() -> HWND {
    HWND h = u::machine_foreground();
    return h && IsWindow(h) ? h : nullptr;
  });
}

WINBASEAPI BOOL WINAPI BringWindowToTop(HWND hWnd) {
  return winplat::edge::call("BringWindowToTop", FALSE, [&]() -> BOOL {
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  });
}

// Threads share no input state here; joining them is accepted and changes nothing.
WINBASEAPI BOOL WINAPI AttachThreadInput(DWORD idAttach, DWORD idAttachTo, BOOL) {
  return winplat::edge::call("AttachThreadInput", FALSE, [&]() -> BOOL {
    if (!idAttach || !idAttachTo || idAttach == idAttachTo) return u::fail(ERROR_INVALID_PARAMETER);
    return TRUE;
  });
}
