// Threads as kernel objects, and what the kernel keeps per running thread.
//
// Every thread of the process gets a record on first use (threads started by winplat and others alike):
// its id (the host thread id times 4: multiples of 4 like Windows ids, unique among the machine's
// processes and stable for the thread's life), its TLS cells and FLS block, and lazily a ThreadObject
// that handles and waits refer to. The end of a thread (return from the start routine, ExitThread, or
// for other threads the record's thread_local destructor) runs FLS callbacks, abandons the mutexes the
// thread still owns and signals the ThreadObject.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/waitable.h"

namespace winplat::kernel {

class ThreadObject : public Waitable {
 public:
  const char* type_name() const override { return "Thread"; }
  bool is_signalled(DWORD) const override { return ended; }
  // Marks the thread ended with `code` and releases its waiters; lock held.
  void finish(DWORD code, DispatcherLock& lock);
  // For threads of other processes (a started process's primary thread): ResumeThread took the
  // suspend count to 0; the exit code GetExitCodeThread reports. Lock held.
  virtual void resumed(DispatcherLock&) {}
  virtual DWORD current_exit_code() const { return exit_code; }

  // Guarded by the dispatcher lock.
  DWORD id = 0;  // 0 until the new thread has reported it
  bool ended = false;
  bool started = false;  // has passed the CREATE_SUSPENDED gate
  DWORD exit_code = STILL_ACTIVE;
  int priority = THREAD_PRIORITY_NORMAL;
  DWORD suspend_count = 0;
  std::deque<std::pair<PAPCFUNC, ULONG_PTR>> apcs;
  Waiter* alertable_waiter = nullptr;  // set while the thread is in an alertable wait
  std::condition_variable gate;        // start-up hand-shake and suspension, on the dispatcher lock
};

struct TlsCell {
  uint64_t generation = 0;  // the slot's allocation generation the value belongs to
  void* value = nullptr;
};

struct FlsBlock;

struct ThreadRecord {
  ThreadRecord();
  ~ThreadRecord();
  ThreadRecord(const ThreadRecord&) = delete;
  ThreadRecord& operator=(const ThreadRecord&) = delete;

  DWORD id;
  std::shared_ptr<ThreadObject> object;  // created on demand for threads winplat did not start
  bool started_by_winplat = false;
  bool ended = false;
  DWORD exit_code = 0;  // set by the start routine's return or ExitThread
  std::vector<TlsCell> tls;
  FlsBlock* fls = nullptr;  // owned by fls.cpp
};

ThreadRecord& current_thread();
DWORD current_thread_id();
std::shared_ptr<ThreadObject> current_thread_object();
// Makes `object` the current thread's object (a thread started by winplat) and registers its id.
void adopt_thread_object(std::shared_ptr<ThreadObject> object);
// The live thread with this id, if any.
std::shared_ptr<ThreadObject> find_thread(DWORD id);
// The thread behind a handle or the current-thread pseudo handle; nullptr otherwise.
std::shared_ptr<ThreadObject> resolve_thread(HANDLE h);
// The end of the current thread (idempotent): FLS callbacks, mutex abandonment, ThreadObject signalled.
void end_current_thread(DWORD exit_code);

// Steps of a thread's end that live with their own objects.
void fls_thread_end(ThreadRecord& record);
void abandon_mutexes_of(DWORD tid);
// Ends the alertable wait `thread` is in, if any, with WAIT_IO_COMPLETION; lock held.
void wake_alertable(ThreadObject& thread);
// Runs the APCs queued for the current thread (lock not held).
void run_queued_apcs(ThreadObject& self);

}  // namespace winplat::kernel
