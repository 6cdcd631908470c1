// Posting: a message queued for a window's thread or a thread, read in order by GetMessageW.
#include <vector>

#include "base/api_edge.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/remote_windows.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// Below WM_USER these carry pointers the receiver could not read after the poster moved on.
bool sync_only(UINT msg) { return msg == WM_COPYDATA || msg == WM_CREATE || msg == WM_NCCREATE; }

MSG make(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = h;
  m.message = msg;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(now_ms());
  return m;
}

// One lock covers the lookup, the dead check and the push, so the queue cannot end in between and
// strand the message. `missing_error` lets window and thread posts report different errors.
BOOL post_to(DWORD tid, const MSG& m, DWORD missing_error) {
  auto lock = kernel::lock_dispatcher();
  auto q = find_queue(tid, lock);
  // A queue exists only once its thread has asked for it, so posting to a thread that never did
  // fails here.
  if (!q || q->dead) return fail(missing_error);
  q->posted.push_back(m);
  q->arrived(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE, lock);
  return TRUE;
}

// Every top-level window of this process.
BOOL post_broadcast(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Targets are copied under the lock and posted to after it is released, because post_to takes
  // the lock itself.
  std::vector<std::pair<HWND, DWORD>> targets;
  {
    auto lock = kernel::lock_dispatcher();
    for (auto& [h, w] : state(lock).windows)
      if (!w->parent && !w->destroying) targets.emplace_back(h, w->tid);
  }
  // Results are dropped: a window whose thread ends meanwhile does not fail the broadcast.
  for (auto& [h, tid] : targets) post_to(tid, make(h, msg, wparam, lparam), ERROR_INVALID_WINDOW_HANDLE);
  return TRUE;
}

BOOL post_window(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (sync_only(msg)) return fail(ERROR_MESSAGE_SYNC_ONLY);
  if (h == HWND_BROADCAST) return post_broadcast(msg, wparam, lparam);
  // Without a window the message goes to the caller's own thread, whose queue is made here if
  // needed.
  if (!h) return post_to(current_queue().tid, make(nullptr, msg, wparam, lparam), ERROR_INVALID_THREAD_ID);
  DWORD tid = 0;
  {
    auto lock = kernel::lock_dispatcher();
    auto w = find_window(h, lock);
    if (w) tid = w->tid;
  }
  // A zero `tid` means this process has no such window, so one published by another process is
  // tried next.
  if (!tid) {
    auto foreign = foreign_window(h);
    return foreign ? remote_post(*foreign, msg, wparam, lparam) : fail(ERROR_INVALID_WINDOW_HANDLE);
  }
  return post_to(tid, make(h, msg, wparam, lparam), ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("PostMessageW", FALSE, [&] { return u::post_window(hWnd, Msg, wParam, lParam); });
}

WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("PostThreadMessageW", FALSE, [&]() -> BOOL {
    if (u::sync_only(Msg)) return u::fail(ERROR_MESSAGE_SYNC_ONLY);
    return u::post_to(idThread, u::make(nullptr, Msg, wParam, lParam), ERROR_INVALID_THREAD_ID);
  });
}

WINBASEAPI void WINAPI PostQuitMessage(int nExitCode) {
  winplat::edge::run("PostQuitMessage", [&] {
    // Fetched before locking, since the first call on a thread creates the queue under the same
    // lock.
    auto& q = u::current_queue();
    auto lock = winplat::kernel::lock_dispatcher();
    // Quit is a flag, not a queued message: a second call just replaces the exit code.
    // Queue::status reports it as a posted message.
    q.quit = true;
    q.quit_code = nExitCode;
    q.arrived(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE, lock);
    return 0;
  });
}
