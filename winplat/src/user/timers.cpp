// Timers: due times on the machine clock; the owner's queue makes WM_TIMER from a due timer when it has
// nothing posted, one at a time per timer.
#include <algorithm>

#include "base/api_edge.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

constexpr UINT kMinimumMs = 0x0000000A;  // USER_TIMER_MINIMUM
constexpr UINT kMaximumMs = 0x7FFFFFFF;  // USER_TIMER_MAXIMUM

// The queue that holds the window's timers (NULL: the caller's); nullptr with the last error set.
QueueRef timer_queue(HWND h, DispatcherLock& lock) {
  if (!h) return find_queue(kernel::current_thread_id(), lock);
  auto w = find_window(h, lock);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
  if (w->tid != kernel::current_thread_id()) return SetLastError(ERROR_ACCESS_DENIED), nullptr;
  return find_queue(w->tid, lock);
}

UINT_PTR free_thread_timer_id(const Queue& q) {
  UINT_PTR id = 1;
  while (std::any_of(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; })) ++id;
  return id;
}

UINT_PTR set_timer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
  current_queue();
  auto lock = kernel::lock_dispatcher();
  auto q = timer_queue(h, lock);
  if (!q) return 0;
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == h && t.id == id; });
  if (!h && it == q->timers.end()) id = free_thread_timer_id(*q);
  ms = std::clamp(ms, kMinimumMs, kMaximumMs);
  Timer t{h, id, ms, proc, now_ms() + ms};
  if (it != q->timers.end())
    *it = t;
  else
    q->timers.push_back(t);
  q->satisfy_waiters(lock);
  return h ? (id ? id : 1) : id;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  return winplat::edge::call("SetTimer", 0, [&] { return u::set_timer(hWnd, nIDEvent, uElapse, lpTimerFunc); });
}

WINBASEAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  return winplat::edge::call("KillTimer", FALSE, [&]() -> BOOL {
    u::current_queue();
    auto lock = winplat::kernel::lock_dispatcher();
    auto q = u::timer_queue(hWnd, lock);
    if (!q) return FALSE;
    auto removed = std::erase_if(q->timers, [&](const u::Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    return removed ? TRUE : u::fail(ERROR_INVALID_PARAMETER);
  });
}
