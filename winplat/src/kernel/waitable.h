// Waitable kernel objects and the one dispatcher that waits on them.
//
// Every object that WaitForSingleObject/WaitForMultipleObjects accepts derives from Waitable and is
// inserted into the handle table like any KernelObject. All waitable state of the process is guarded
// by one dispatcher lock; that is what makes a wait-all atomic (it takes every object or none) and
// keeps a signal and the wake-up of its waiters in one step.
//
// Contract for an object type (all four hooks run with the dispatcher lock held; they must be quick,
// must not block and must not take the dispatcher lock again):
//   is_signalled(tid)  would a wait by thread `tid` be satisfied now? A mutex is signalled for its owner
//                      (recursive ownership) and when unowned; a thread or process when it has ended.
//   acquire(tid)       what satisfying the wait does to the object, called at once after is_signalled
//                      returned true: an auto-reset event resets, a semaphore's count drops by one, a
//                      mutex becomes owned (recursion count + 1). kAbandoned: the wait is satisfied but
//                      the object was abandoned (a mutex whose owner ended), the waiter gets
//                      WAIT_ABANDONED_0 + index. kLost: only for objects whose state lives outside the
//                      process (see below) — it was taken by someone else between the check and the
//                      acquire; the dispatcher treats the object as unsignalled.
//   undo_acquire(tid)  reverses the last acquire(tid) exactly; used when a wait-all could not take the
//                      rest of its objects.
//   signal_as(tid, lk) SignalObjectAndWait's signal: what SetEvent, ReleaseMutex or ReleaseSemaphore(1)
//                      would do; ERROR_SUCCESS or the error that function reports.
// After any change that may make an object signalled, the object calls satisfy_waiters(lock) with the
// lock still held: the dispatcher then satisfies the waiters registered on it, in arrival order, on
// their behalf (so PulseEvent reaches exactly the threads waiting at that moment).
//
// An object may be destroyed while the dispatcher lock is held (the last reference can go away inside a
// wait); destructors of waitable objects must not take it.
//
// Objects whose state lives outside this process (named objects shared by the machine's processes,
// process handles, pipes): keep the authoritative state in the shared place (a file under the machine's
// run/ folder with flock, shared memory, a pidfd) and
//   - read it in is_signalled (non-blocking), take it atomically in acquire (e.g. decrement a shared
//     count under flock) and return kLost when another process won, undo it in undo_acquire;
//   - wake waiters in this process when it changes from outside, either by returning a poll interval
//     from poll_interval() (waiters then re-check at least that often; keep it short, 5-20 ms, since it
//     bounds the latency of a cross-process signal) or by calling notify_changed(object) from a thread
//     that watches the shared state (a pidfd or inotify watcher, a socket reader);
//   - a change made from this process calls satisfy_waiters as local objects do;
//   - a mutex shared by processes keeps its owner's pid and thread id in the shared state, so that a
//     dead owner process reads as abandoned; the end of the owning thread in this process must abandon
//     it as well (extend abandon_mutexes_of in mutex.cpp to such objects).
// Poll intervals are host time; time-outs are machine-clock time.
// A thread's message queue (MsgWaitForMultipleObjects) fits the same way: one more Waitable after the
// caller's handles, signalled while the queue has input of the requested kinds.
// Named events, mutexes and semaphores are such objects (shared_objects.h: records in the machine's
// kernel region, a watcher thread per process woken through the region's change word), and so are
// process handles (process_objects.h).
#pragma once
#include <windows.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "base/handles.h"

namespace winplat::kernel {

using DispatcherLock = std::unique_lock<std::mutex>;
// Takes the dispatcher lock.
WINPLAT_EXPORT DispatcherLock lock_dispatcher();

enum class Acquire { kTaken, kAbandoned, kLost };

struct Waiter;

// Exported, with lock_dispatcher and notify_changed, so tests can stand in objects with outside state.
class WINPLAT_EXPORT Waitable : public KernelObject {
 public:
  ~Waitable() override;
  virtual bool is_signalled(DWORD tid) const = 0;
  virtual Acquire acquire(DWORD) { return Acquire::kTaken; }
  virtual void undo_acquire(DWORD) {}
  virtual DWORD signal_as(DWORD, DispatcherLock&) { return ERROR_INVALID_HANDLE; }
  // Objects with outside state: how often a waiter re-checks them; nullopt for local objects.
  virtual std::optional<std::chrono::milliseconds> poll_interval() const { return std::nullopt; }

  // Satisfies the waiters registered on this object that can now be satisfied; lock held.
  void satisfy_waiters(DispatcherLock& lock);
  // Threads blocked on this object whose wait is not yet satisfied; lock held.
  size_t blocked_waiters() const;

 private:
  friend struct WaitRegistration;
  std::vector<Waiter*> waiters_;  // guarded by the dispatcher lock, in arrival order
};

using WaitableRef = std::shared_ptr<Waitable>;

// From any thread, without the lock: the outside state of `object` may have changed.
WINPLAT_EXPORT void notify_changed(Waitable& object);

struct WaitRequest {
  std::span<const WaitableRef> objects;  // may be empty: a plain (alertable) sleep
  bool wait_all = false;
  DWORD timeout_ms = INFINITE;
  bool alertable = false;
  // SignalObjectAndWait: signalled under the same lock hold that starts the wait.
  Waitable* signal_first = nullptr;
};

struct WaitOutcome {
  DWORD result = WAIT_FAILED;   // WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, WAIT_IO_COMPLETION
  DWORD error = ERROR_SUCCESS;  // with WAIT_FAILED
};

// The one wait: satisfies the request, times out on the machine clock, or (alertable) returns
// WAIT_IO_COMPLETION after running the thread's queued APCs. Validation of counts and duplicates is
// the caller's.
WaitOutcome wait(const WaitRequest& request);

// The waitable behind a handle, including the pseudo handles of the current thread and process;
// nullptr for a bad or non-waitable handle.
WaitableRef resolve_waitable(HANDLE h);

}  // namespace winplat::kernel
