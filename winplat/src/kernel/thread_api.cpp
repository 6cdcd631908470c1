// Thread identity, priority, exit codes, suspension and the current process's pseudo handle.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "kernel/api_guard.h"
#include "kernel/thread_state.h"

namespace k = winplat::kernel;

namespace {

constexpr std::array kPriorities = {THREAD_PRIORITY_IDLE,   THREAD_PRIORITY_LOWEST,       THREAD_PRIORITY_BELOW_NORMAL,
                                    THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                                    THREAD_PRIORITY_TIME_CRITICAL};

std::shared_ptr<k::ThreadObject> thread_or_error(HANDLE h) {
  auto thread = k::resolve_thread(h);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetCurrentThreadId(void) { return k::current_thread_id(); }
WINBASEAPI HANDLE WINAPI GetCurrentThread(void) { return winplat::pseudo_current_thread(); }
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
WINBASEAPI HANDLE WINAPI GetCurrentProcess(void) { return winplat::pseudo_current_process(); }

WINBASEAPI DWORD WINAPI GetThreadId(HANDLE Thread) {
  return k::guarded<DWORD>(0, [&]() -> DWORD {
    auto thread = thread_or_error(Thread);
    if (!thread) return 0;
    auto lock = k::lock_dispatcher();
    return thread->id;
  });
}

WINBASEAPI HANDLE WINAPI OpenThread(DWORD, BOOL, DWORD dwThreadId) {
  return k::guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    auto thread = k::find_thread(dwThreadId);
    if (!thread) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return winplat::handle_insert(thread);
  });
}

WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  return k::guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto thread = thread_or_error(hThread);
    if (!thread) return FALSE;
    if (!lpExitCode) return k::fail(ERROR_NOACCESS);
    auto lock = k::lock_dispatcher();
    *lpExitCode = thread->current_exit_code();
    return TRUE;
  });
}

// Priorities are kept and reported; the host scheduler is left alone.
WINBASEAPI BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
  return k::guarded<BOOL>(FALSE, [&]() -> BOOL {
    auto thread = thread_or_error(hThread);
    if (!thread) return FALSE;
    if (nPriority == THREAD_MODE_BACKGROUND_BEGIN || nPriority == THREAD_MODE_BACKGROUND_END) return TRUE;
    if (std::find(kPriorities.begin(), kPriorities.end(), nPriority) == kPriorities.end())
      return k::fail(ERROR_INVALID_PARAMETER);
    auto lock = k::lock_dispatcher();
    thread->priority = nPriority;
    return TRUE;
  });
}

WINBASEAPI int WINAPI GetThreadPriority(HANDLE hThread) {
  return k::guarded<int>(THREAD_PRIORITY_ERROR_RETURN, [&]() -> int {
    auto thread = thread_or_error(hThread);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    auto lock = k::lock_dispatcher();
    return thread->priority;
  });
}

WINBASEAPI BOOL WINAPI SwitchToThread(void) { return sched_yield() == 0; }

// A host thread cannot be stopped from outside without leaving its locks and memory in an unknown state.
WINBASEAPI BOOL WINAPI TerminateThread(HANDLE hThread, DWORD) {
  return k::guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!thread_or_error(hThread)) return FALSE;
    return k::fail(ERROR_NOT_SUPPORTED);
  });
}

WINBASEAPI DWORD WINAPI ResumeThread(HANDLE hThread) {
  return k::guarded<DWORD>(static_cast<DWORD>(-1), [&]() -> DWORD {
    auto thread = thread_or_error(hThread);
    if (!thread) return static_cast<DWORD>(-1);
    auto lock = k::lock_dispatcher();
    DWORD previous = thread->suspend_count;
    if (previous > 0 && --thread->suspend_count == 0) {
      thread->gate.notify_all();
      thread->resumed(lock);
    }
    return previous;
  });
}

WINBASEAPI DWORD WINAPI SuspendThread(HANDLE hThread) {
  return k::guarded<DWORD>(static_cast<DWORD>(-1), [&]() -> DWORD {
    auto thread = thread_or_error(hThread);
    if (!thread) return static_cast<DWORD>(-1);
    bool self = thread == k::current_thread_object();
    auto lock = k::lock_dispatcher();
    if (!self && (thread->started || thread->ended)) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return static_cast<DWORD>(-1);
    }
    DWORD previous = thread->suspend_count++;
    if (self) thread->gate.wait(lock, [&] { return thread->suspend_count == 0; });
    return previous;
  });
}
