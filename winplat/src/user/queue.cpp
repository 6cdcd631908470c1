// The per-thread message queues and the window manager's state; a queue dies with its thread.
#include <algorithm>

#include "base/clock.h"
#include "kernel/thread_state.h"
#include "user/user_state.h"
#include "user/window_registry.h"

namespace winplat::user {
namespace {

// Ends the thread's queue: its windows go, and every sender waiting on it is answered.
void end_queue(const QueueRef& q) {
  // Handles of top-level windows are kept here so that they are unpublished after the dispatcher
  // lock is released.
  std::vector<HWND> published;
  auto lock = kernel::lock_dispatcher();
  auto& s = state(lock);
  // Others may still hold a reference to this queue, so the flag tells them, as in post_to, that
  // it takes no more messages.
  q->dead = true;
  for (auto& sm : q->sent) fail_send(*sm, lock);
  for (auto& sm : q->running) fail_send(*sm, lock);
  q->sent.clear();
  q->running.clear();
  for (auto it = s.windows.begin(); it != s.windows.end();) {
    if (it->second->tid == q->tid) {
      // The class's count of windows must fall with each one erased here.
      if (it->second->cls) --it->second->cls->windows;
      if (!it->second->parent) published.push_back(it->first);
      unlink_window(*it->second, lock);
      it = s.windows.erase(it);
    } else {
      ++it;
    }
  }
  s.queues.erase(q->tid);
  std::erase_if(s.hooks, [&](const Hook& h) { return h.tid == q->tid; });  // a later thread may get the id
  lock.unlock();
  for (HWND h : published) unpublish_window(h);
}

// Lives in thread-local storage, so its destructor ends the queue when the thread exits.
struct QueueHolder {
  QueueRef queue;
  ~QueueHolder() {
    if (queue) end_queue(queue);
  }
};

}  // namespace

// Reads can nest, so the earlier flag is saved and restored by the destructor. Without `input`
// just the flag changes, and the wake mask stays as it was.
ReadingQueue::ReadingQueue(Queue& q, const InputWait* input) : q_(q) {
  auto lock = kernel::lock_dispatcher();
  saved_ = q_.reading;
  q_.reading = true;
  if (!input) return;
  q_.last_read = now_ms();
  q_.wake_mask = input->mask;
  q_.any_input = input->any_input;
}

ReadingQueue::~ReadingQueue() {
  auto lock = kernel::lock_dispatcher();
  q_.reading = saved_;
  q_.last_read = now_ms();
}

State& state(DispatcherLock&) {
  // Allocated once and never freed, so a thread ending late in process exit can still reach it.
  // The unused lock parameter makes callers show that they hold the lock.
  static auto* s = new State;
  return *s;
}

// The shared pointer keeps the window object alive after the caller unlocks, though it may have
// left the map by then.
std::shared_ptr<Window> find_window(HWND h, DispatcherLock& lock) {
  auto& windows = state(lock).windows;
  auto it = windows.find(h);
  return it == windows.end() ? nullptr : it->second;
}

QueueRef find_queue(DWORD tid, DispatcherLock& lock) {
  auto& queues = state(lock).queues;
  auto it = queues.find(tid);
  return it == queues.end() ? nullptr : it->second;
}

uint64_t now_ms() { return clock::tick_ms(); }

Queue& current_queue() { return *current_queue_ref(); }

QueueRef current_queue_ref() {
  thread_local QueueHolder holder;
  if (!holder.queue) {
    auto q = std::make_shared<Queue>(kernel::current_thread_id());
    q->last_read = now_ms();
    auto lock = kernel::lock_dispatcher();
    state(lock).queues[q->tid] = q;
    holder.queue = std::move(q);
  }
  return holder.queue;
}

void fail_send(SentMessage& sm, DispatcherLock& lock) {
  // A send already finished keeps its outcome; only the first completion counts.
  if (sm.done) return;
  sm.done = true;
  sm.error = ERROR_INVALID_WINDOW_HANDLE;
  sm.satisfy_waiters(lock);
}

DWORD Queue::status(uint64_t now) const {
  DWORD kinds = 0;
  if (!sent.empty()) kinds |= QS_SENDMESSAGE;
  if (!posted.empty() || quit) kinds |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (until_next_timer(now) == 0) kinds |= QS_TIMER;
  return kinds;
}

bool Queue::is_signalled(DWORD) const {
  if (poked && (wake_mask & QS_POSTMESSAGE)) return true;  // a sender waiting for its reply is not woken
  // Unless any input counts, a posted message wakes the thread only while it is both fresh and
  // still queued: once it has been taken, `present` lacks the bit and an old `fresh` bit has no
  // effect.
  DWORD present = status(now_ms());
  // A send waiting to run and a due timer are never "old" input: both wait for the next look.
  DWORD kinds = any_input ? present : (fresh & present) | (present & (QS_TIMER | QS_SENDMESSAGE));
  return (kinds & wake_mask) != 0;
}

// With `now` at 1000 and timers due at 1200 and 1500 the answer is 200; one due at 900 gives 0.
// The cap of INFINITE - 1 keeps a very distant timer from reading as no timer.
DWORD Queue::until_next_timer(uint64_t now, HWND hwnd) const {
  uint64_t best = UINT64_MAX;
  for (const auto& t : timers)
    if (!hwnd || t.hwnd == hwnd) best = std::min(best, t.due);
  if (best == UINT64_MAX) return INFINITE;
  return best <= now ? 0 : static_cast<DWORD>(std::min<uint64_t>(best - now, INFINITE - 1));
}

void Queue::arrived(DWORD kinds, DispatcherLock& lock) {
  // Set before the waiters are looked at, because is_signalled reads `fresh` to decide whether
  // they wake.
  fresh |= kinds;
  satisfy_waiters(lock);
}

}  // namespace winplat::user
