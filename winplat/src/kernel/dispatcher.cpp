// The dispatcher: one lock over all waitable state, waiters registered on the objects they wait for,
// and signals that satisfy those waiters on their behalf.
#include <algorithm>
#include <condition_variable>

#include <winplat/kernel_control.h>

#include "base/clock.h"
#include "kernel/thread_state.h"
#include "kernel/waitable.h"

namespace winplat::kernel {

struct Waiter {
  std::span<const WaitableRef> objects;
  bool wait_all = false;
  DWORD tid = 0;
  std::optional<DWORD> result;  // set once: the wait is over, its objects are acquired
  std::condition_variable wake;
};

// Registers a waiter on each of its objects for the life of the wait; constructed and destroyed with
// the dispatcher lock held.
struct WaitRegistration {
  explicit WaitRegistration(Waiter& w) : waiter(w) {
    try {
      for (const auto& o : w.objects) o->waiters_.push_back(&w);
    } catch (...) {
      unregister();
      throw;
    }
  }
  ~WaitRegistration() { unregister(); }
  void unregister() {
    for (const auto& o : waiter.objects) {
      auto& list = o->waiters_;
      list.erase(std::remove(list.begin(), list.end(), &waiter), list.end());
    }
  }
  Waiter& waiter;
};

namespace {

std::mutex& dispatcher_mutex() {
  static auto* m = new std::mutex;  // used by thread_local destructors after static destruction
  return *m;
}

std::optional<DWORD> satisfy_any(Waiter& w) {
  for (size_t i = 0; i < w.objects.size(); ++i) {
    Waitable& o = *w.objects[i];
    if (!o.is_signalled(w.tid)) continue;
    Acquire a = o.acquire(w.tid);
    if (a == Acquire::kLost) continue;
    return (a == Acquire::kAbandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
  }
  return std::nullopt;
}

// All or nothing: every object is checked before any is taken, and a lost race undoes the rest.
std::optional<DWORD> satisfy_all(Waiter& w) {
  if (w.objects.empty()) return std::nullopt;
  for (const auto& o : w.objects)
    if (!o->is_signalled(w.tid)) return std::nullopt;
  bool abandoned = false;
  size_t taken = 0;
  for (; taken < w.objects.size(); ++taken) {
    Acquire a = w.objects[taken]->acquire(w.tid);
    if (a == Acquire::kLost) break;
    abandoned = abandoned || a == Acquire::kAbandoned;
  }
  if (taken < w.objects.size()) {
    while (taken-- > 0) w.objects[taken]->undo_acquire(w.tid);
    return std::nullopt;
  }
  return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
}

std::optional<DWORD> try_satisfy(Waiter& w) { return w.wait_all ? satisfy_all(w) : satisfy_any(w); }

std::optional<std::chrono::nanoseconds> shortest_poll(std::span<const WaitableRef> objects) {
  std::optional<std::chrono::nanoseconds> best;
  for (const auto& o : objects)
    if (auto p = o->poll_interval(); p && (!best || *p < *best)) best = *p;
  return best;
}

using Clock = std::chrono::steady_clock;

// Blocks until the waiter has a result: from a signaller, an APC, its own re-check or the deadline.
void block(Waiter& w, DispatcherLock& lock, std::optional<Clock::time_point> deadline,
           std::optional<std::chrono::nanoseconds> poll) {
  while (!w.result) {
    std::optional<Clock::time_point> until = deadline;
    if (poll) {
      auto next = Clock::now() + *poll;
      if (!until || next < *until) until = next;
    }
    if (until) w.wake.wait_until(lock, *until);
    else w.wake.wait(lock);
    if (w.result) break;
    if (auto r = try_satisfy(w)) {
      w.result = r;
    } else if (deadline && Clock::now() >= *deadline) {
      w.result = WAIT_TIMEOUT;
    }
  }
}

}  // namespace

DispatcherLock lock_dispatcher() { return DispatcherLock(dispatcher_mutex()); }

Waitable::~Waitable() = default;

void Waitable::satisfy_waiters(DispatcherLock&) {
  for (Waiter* w : waiters_) {
    if (w->result) continue;
    if (auto r = try_satisfy(*w)) {
      w->result = r;
      w->wake.notify_one();
    }
  }
}

size_t Waitable::blocked_waiters() const {
  auto blocked = [](const Waiter* w) { return !w->result; };
  return static_cast<size_t>(std::count_if(waiters_.begin(), waiters_.end(), blocked));
}

void notify_changed(Waitable& object) {
  auto lock = lock_dispatcher();
  object.satisfy_waiters(lock);
}

void wake_alertable(ThreadObject& thread) {
  Waiter* w = thread.alertable_waiter;
  if (w && !w->result) {
    w->result = WAIT_IO_COMPLETION;
    w->wake.notify_one();
  }
}

WaitOutcome wait(const WaitRequest& request) {
  DWORD tid = current_thread_id();
  std::shared_ptr<ThreadObject> self = request.alertable ? current_thread_object() : nullptr;
  Waiter w;
  w.objects = request.objects;
  w.wait_all = request.wait_all;
  w.tid = tid;
  std::optional<Clock::time_point> deadline;
  if (request.timeout_ms != INFINITE) deadline = clock::deadline_after(request.timeout_ms);

  auto lock = lock_dispatcher();
  if (request.signal_first) {
    if (DWORD error = request.signal_first->signal_as(tid, lock)) return {WAIT_FAILED, error};
  }
  w.result = try_satisfy(w);
  if (!w.result && self && !self->apcs.empty()) w.result = WAIT_IO_COMPLETION;
  if (!w.result && request.timeout_ms != 0) {
    WaitRegistration registration(w);
    if (self) self->alertable_waiter = &w;
    block(w, lock, deadline, shortest_poll(request.objects));
    if (self) self->alertable_waiter = nullptr;
  }
  DWORD result = w.result.value_or(WAIT_TIMEOUT);
  lock.unlock();
  if (result == WAIT_IO_COMPLETION) run_queued_apcs(*self);
  return {result, ERROR_SUCCESS};
}

}  // namespace winplat::kernel

namespace winplat {
size_t BlockedWaiterCount(HANDLE h) {
  auto object = kernel::resolve_waitable(h);
  if (!object) return 0;
  auto lock = kernel::lock_dispatcher();
  return object->blocked_waiters();
}
}  // namespace winplat
