// Messages other threads sent to this one: run on this thread when it reads its queue, answered at
// once through ReplyMessage or when the procedure returns.
#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// Answers the send when its procedure returns, or fails it when the procedure does not (an unwind).
class Running {
 public:
  Running(Queue& q, SentRef sm) : q_(q), sm_(std::move(sm)) {}
  ~Running() {
    auto lock = kernel::lock_dispatcher();
    std::erase(q_.running, sm_);
    if (finished_ && !sm_->done) {
      sm_->done = true;
      sm_->result = result_;
      sm_->satisfy_waiters(lock);
    } else {
      fail_send(*sm_, lock);
    }
  }
  void finish(LRESULT r) {
    result_ = r;
    finished_ = true;
  }

 private:
  Queue& q_;
  SentRef sm_;
  LRESULT result_ = 0;
  bool finished_ = false;
};

// The next send to run, already on the running list; nullptr when none is left.
SentRef next_sent(Queue& q) {
  auto lock = kernel::lock_dispatcher();
  while (!q.sent.empty()) {
    SentRef sm = q.sent.front();
    q.sent.pop_front();
    q.last_read = now_ms();
    if (!find_window(sm->hwnd, lock)) {
      fail_send(*sm, lock);
      continue;
    }
    q.running.push_back(sm);
    return sm;
  }
  return nullptr;
}

}  // namespace

void handle_sent(Queue& q) {
  while (SentRef sm = next_sent(q)) {
    Running running(q, sm);
    running.finish(deliver_sent(sm->hwnd, sm->msg, sm->wparam, sm->lparam, false));
  }
}

}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI ReplyMessage(LRESULT lResult) {
  return winplat::edge::call("ReplyMessage", FALSE, [&]() -> BOOL {
    auto& q = u::current_queue();
    auto lock = winplat::kernel::lock_dispatcher();
    if (q.running.empty() || q.running.back()->done) return FALSE;
    auto& sm = *q.running.back();
    sm.done = true;
    sm.result = lResult;
    sm.satisfy_waiters(lock);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI InSendMessage(void) {
  return winplat::edge::call("InSendMessage", FALSE, [&]() -> BOOL {
    auto& q = u::current_queue();
    auto lock = winplat::kernel::lock_dispatcher();
    return q.running.empty() ? FALSE : TRUE;
  });
}
