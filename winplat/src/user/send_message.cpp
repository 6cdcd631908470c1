// Sending to a window: a plain call on the owner thread; from another thread the message waits in the
// owner's queue and the sender waits for the answer, handling messages sent to itself meanwhile
// (unless SMTO_BLOCK).
#include <algorithm>

#include "base/api_edge.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/remote_windows.h"
#include "user/send_route.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

struct Send {
  SentRef message;
  QueueRef target;
  UINT flags = 0;
  DWORD timeout = INFINITE;  // machine-clock ms; INFINITE for SendMessageW
  uint64_t start = 0;
};

// How long the sender may wait before it looks again; 0: give up now (ERROR_TIMEOUT). Lock held.
DWORD next_slice(const Send& s, uint64_t now) {
  const Queue& t = *s.target;
  const bool hung = t.hung(now);
  if ((s.flags & SMTO_ABORTIFHUNG) && hung) return 0;
  // A thread that reads its queue cannot turn hung before kHungMs after it stops.
  const DWORD until_hung = hung ? 0 : t.reading ? kHungMs : static_cast<DWORD>(kHungMs - (now - t.last_read));
  DWORD left = INFINITE;
  if (s.timeout != INFINITE) left = now - s.start >= s.timeout ? 0 : static_cast<DWORD>(s.timeout - (now - s.start));
  if ((s.flags & SMTO_NOTIMEOUTIFNOTHUNG) && !hung) return until_hung;
  if (left == 0) return 0;
  return (s.flags & SMTO_ABORTIFHUNG) ? std::min(left, until_hung) : left;
}

LRESULT finish(const Send& s, PDWORD_PTR result) {
  if (s.message->error) return fail(s.message->error);
  if (result) *result = static_cast<DWORD_PTR>(s.message->result);
  return 1;
}

LRESULT wait_reply(Send& s, PDWORD_PTR result) {
  QueueRef self = current_queue_ref();
  std::vector<kernel::WaitableRef> objects{s.message};
  if (!(s.flags & SMTO_BLOCK)) objects.push_back(self);
  for (;;) {
    DWORD slice = 0;
    {
      auto lock = kernel::lock_dispatcher();
      if (s.message->done) return finish(s, result);
      slice = next_slice(s, now_ms());
      self->wake_mask = QS_SENDMESSAGE;
      self->any_input = true;
    }
    DWORD r = WAIT_FAILED;
    // The message stays queued: the thread runs it when it reads its queue again, and nobody hears
    // the answer.
    if (slice == 0) return fail(ERROR_TIMEOUT);
    {
      ReadingQueue waiting(*self);
      r = kernel::wait({objects, false, slice, false, nullptr}).result;
    }
    if (r == WAIT_OBJECT_0 + 1) handle_sent(*self);
    if (r == WAIT_FAILED) return fail(ERROR_GEN_FAILURE);
  }
}

LRESULT send(HWND h, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, DWORD timeout, PDWORD_PTR result) {
  Send s;
  s.message = std::make_shared<SentMessage>();
  s.flags = flags;
  s.timeout = timeout;
  {
    auto lock = kernel::lock_dispatcher();
    auto w = find_window(h, lock);
    if (!w) {
      lock.unlock();
      auto foreign = foreign_window(h);
      if (!foreign) return fail(ERROR_INVALID_WINDOW_HANDLE);
      return remote_send(*foreign, msg, wparam, lparam, flags, timeout, result);
    }
    if (w->tid != kernel::current_thread_id()) {
      s.target = find_queue(w->tid, lock);
      if (!s.target || s.target->dead) return fail(ERROR_INVALID_WINDOW_HANDLE);
      s.start = now_ms();
      if ((flags & SMTO_ABORTIFHUNG) && s.target->hung(s.start)) return fail(ERROR_TIMEOUT);
      s.message->hwnd = h;
      s.message->msg = msg;
      s.message->wparam = wparam;
      s.message->lparam = lparam;
      s.target->sent.push_back(s.message);
      s.target->arrived(QS_SENDMESSAGE, lock);
    }
  }
  if (!s.target) {
    LRESULT r = deliver_sent(h, msg, wparam, lparam);
    if (result) *result = static_cast<DWORD_PTR>(r);
    return 1;
  }
  return wait_reply(s, result);
}

}  // namespace

void send_notify(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return;
  auto target = find_queue(w->tid, lock);
  if (!target || target->dead) return;
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = h;
  sm->msg = msg;
  sm->wparam = wparam;
  sm->lparam = lparam;
  target->sent.push_back(sm);
  target->arrived(QS_SENDMESSAGE, lock);
}

LRESULT notify(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  DWORD tid = 0;
  {
    auto lock = kernel::lock_dispatcher();
    auto w = find_window(h, lock);
    if (!w) return 0;
    tid = w->tid;
  }
  if (tid == kernel::current_thread_id()) return deliver_sent(h, msg, wparam, lparam);
  send_notify(h, msg, wparam, lparam);
  return 0;
}

LRESULT send_message_timeout(HWND h, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout,
                             PDWORD_PTR result) {
  return send(h, msg, wparam, lparam, flags, timeout, result);
}

}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("SendMessageW", 0, [&]() -> LRESULT {
    DWORD_PTR result = 0;
    if (!u::send(hWnd, Msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result)) return 0;
    return static_cast<LRESULT>(result);
  });
}
