// Reading the queue: sent messages first, then posted ones in order, WM_QUIT, then due timers.
#include <algorithm>
#include <optional>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// A NULL hwnd accepts messages for every window and for the thread, -1 just those without a
// window, and another handle that window alone. A range of 0 to 0 accepts every message number.
struct Filter {
  HWND hwnd = nullptr;
  UINT min = 0;
  UINT max = 0;
  bool matches(HWND h, UINT msg) const {
    if (hwnd == kThreadMessagesOnly ? h != nullptr : hwnd && h != hwnd) return false;
    return (min == 0 && max == 0) || (msg >= min && msg <= max);
  }
  // Timers this filter can take (NULL: all).
  HWND timer_window() const { return hwnd == kThreadMessagesOnly ? nullptr : hwnd; }
};

MSG timer_message(const Timer& t, uint64_t now) {
  MSG m{};
  m.hwnd = t.hwnd;
  m.message = WM_TIMER;
  m.wParam = t.id;
  // The timer's procedure travels in lParam, where DispatchMessageW looks for it.
  m.lParam = reinterpret_cast<LPARAM>(t.proc);
  m.time = static_cast<DWORD>(now);
  return m;
}

// The next message the filter lets through; lock held.
std::optional<MSG> take(Queue& q, const Filter& f, bool remove) {
  // These are reset on every call, whether or not a message matches or is removed.
  q.fresh = 0;
  q.poked = false;
  q.last_read = now_ms();
  auto it = std::find_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return f.matches(m.hwnd, m.message); });
  if (it != q.posted.end()) {
    MSG m = *it;
    if (remove) q.posted.erase(it);
    return m;
  }
  // WM_QUIT ignores the filter but waits until no posted message matches. A peek that does not
  // remove leaves it pending.
  if (q.quit) {
    MSG m{};
    m.message = WM_QUIT;
    m.wParam = static_cast<WPARAM>(q.quit_code);
    m.time = static_cast<DWORD>(now_ms());
    if (remove) q.quit = false;
    return m;
  }
  const uint64_t now = now_ms();
  for (auto& t : q.timers) {
    if (t.due > now || !f.matches(t.hwnd, WM_TIMER)) continue;
    // The next due time counts from now, not from the old one, so missed ticks do not pile up: due
    // at 100 with interval 50 and read at 230, the timer gives one message and is next due at 280.
    if (remove) t.due = now + t.interval;
    return timer_message(t, now);
  }
  return std::nullopt;
}

// A window filter must name a window; -1 asks for thread messages only.
bool valid_filter(HWND h) {
  if (!h || h == kThreadMessagesOnly) return true;
  auto lock = kernel::lock_dispatcher();
  return find_window(h, lock) != nullptr;
}

std::optional<MSG> peek(const Filter& f, bool remove) {
  Queue& q = current_queue();
  // Sent messages are handled before the lock is taken, so that the procedures they reach can call
  // functions that take it themselves.
  handle_sent(q);
  auto lock = kernel::lock_dispatcher();
  return take(q, f, remove);
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  return winplat::edge::call("PeekMessageW", FALSE, [&]() -> BOOL {
    if (!lpMsg) return u::fail(ERROR_INVALID_PARAMETER);
    if (!u::valid_filter(hWnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    auto m = u::peek({hWnd, wMsgFilterMin, wMsgFilterMax}, (wRemoveMsg & PM_REMOVE) != 0);
    if (!m) return FALSE;
    *lpMsg = *m;
    return TRUE;
  });
}

// Returns -1 for an error, 0 for WM_QUIT and TRUE otherwise, so callers must not treat the result
// as a plain boolean.
WINBASEAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  return winplat::edge::call("GetMessageW", -1, [&]() -> BOOL {
    if (!lpMsg) return SetLastError(ERROR_INVALID_PARAMETER), -1;
    u::Filter f{hWnd, wMsgFilterMin, wMsgFilterMax};
    for (;;) {
      // Checked again on each round because the window may be destroyed during the wait.
      if (!u::valid_filter(hWnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), -1;
      if (auto m = u::peek(f, true)) {
        *lpMsg = *m;
        return m->message == WM_QUIT ? FALSE : TRUE;
      }
      u::InputWait how;
      // Timers are left out of the mask; the wait is given the time until the next one instead.
      how.mask = QS_ALLINPUT & ~QS_TIMER;
      // timer_window() passes the window half of the filter, so this tests just whether the range
      // admits WM_TIMER.
      if (f.matches(f.timer_window(), WM_TIMER)) {
        auto lock = winplat::kernel::lock_dispatcher();
        how.timer_slice = u::current_queue().until_next_timer(u::now_ms(), f.timer_window());
      }
      auto outcome = u::wait_for_input(how);
      if (outcome.result == WAIT_FAILED) return SetLastError(outcome.error), -1;
    }
  });
}

WINBASEAPI BOOL WINAPI TranslateMessage(const MSG*) {
  return winplat::edge::always("TranslateMessage", {}, [&]() -> BOOL { return FALSE; });
}

WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  return winplat::edge::call("DispatchMessageW", 0, [&]() -> LRESULT {
    if (!lpMsg) return u::fail(ERROR_INVALID_PARAMETER);
    // A timer procedure replaces the window procedure, receives the current time as its last
    // argument, and runs even when hwnd is NULL.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
      reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, static_cast<DWORD>(u::now_ms()));
      return 0;
    }
    if (!lpMsg->hwnd) return 0;
    if (!IsWindow(lpMsg->hwnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    return u::call_procedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  });
}
