// Thread identity, priority, exit codes, suspension and the current process's pseudo handle.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "base/api_edge.h"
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

WINBASEAPI DWORD WINAPI GetCurrentThreadId(void) {
  return winplat::edge::always("GetCurrentThreadId", {}, [&]() -> DWORD { return k::current_thread_id(); });
}
WINBASEAPI HANDLE WINAPI GetCurrentThread(void) {
  return winplat::edge::always("GetCurrentThread", winplat::pseudo_current_thread(),
                               [&]() -> HANDLE { return winplat::pseudo_current_thread(); });
}
WINBASEAPI DWORD WINAPI GetCurrentProcessId(void) {
  return winplat::edge::always("GetCurrentProcessId", {}, [&]() -> DWORD { return static_cast<DWORD>(getpid()); });
}
WINBASEAPI HANDLE WINAPI GetCurrentProcess(void) {
  return winplat::edge::always("GetCurrentProcess", winplat::pseudo_current_process(),
                               [&]() -> HANDLE { return winplat::pseudo_current_process(); });
}

WINBASEAPI DWORD WINAPI GetThreadId(HANDLE Thread) {
  return winplat::edge::call("GetThreadId", 0, [&]() -> DWORD {
    auto thread = thread_or_error(Thread);
    if (!thread) return 0;
    auto lock = k::lock_dispatcher();
    return thread->id;
  });
}

WINBASEAPI HANDLE WINAPI OpenThread(DWORD, BOOL, DWORD dwThreadId) {
  return winplat::edge::call("OpenThread", nullptr, [&]() -> HANDLE {
    auto thread = k::find_thread(dwThreadId);
    if (!thread) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return winplat::handle_insert(thread);
  });
}

WINBASEAPI BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  return winplat::edge::call("GetExitCodeThread", FALSE, [&]() -> BOOL {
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
  return winplat::edge::call("SetThreadPriority", FALSE, [&]() -> BOOL {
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
  return winplat::edge::call("GetThreadPriority", THREAD_PRIORITY_ERROR_RETURN, [&]() -> int {
    auto thread = thread_or_error(hThread);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    auto lock = k::lock_dispatcher();
    return thread->priority;
  });
}

WINBASEAPI BOOL WINAPI SwitchToThread(void) {
  return winplat::edge::call("SwitchToThread", FALSE, [&]() -> BOOL { return sched_yield() == 0; });
}

// A host thread cannot be stopped from outside without leaving its locks and memory in an unknown state.
WINBASEAPI BOOL WINAPI TerminateThread(HANDLE hThread, DWORD) {
  return winplat::edge::call("TerminateThread", FALSE, [&]() -> BOOL {
    if (!thread_or_error(hThread)) return FALSE;
    return k::fail(ERROR_NOT_SUPPORTED);
  });
}

WINBASEAPI DWORD WINAPI ResumeThread(HANDLE hThread) {
  return winplat::edge::call("ResumeThread", static_cast<DWORD>(-1), [&]() -> DWORD {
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
  return winplat::edge::call("SuspendThread", static_cast<DWORD>(-1), [&]() -> DWORD {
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
