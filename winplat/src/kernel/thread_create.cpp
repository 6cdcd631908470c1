// Starting and ending threads: CreateThread, ExitThread and the C run-time's _beginthreadex.
#include <process.h>
#include <pthread.h>
#include <unistd.h>
#include <winplat/control.h>
#include <winplat/kernel_control.h>

#include <atomic>
#include <cerrno>

#include "base/api_edge.h"
#include "base/thread_hooks.h"
#include "kernel/api_guard.h"
#include "kernel/thread_state.h"

namespace winplat::kernel {
namespace {

std::atomic<size_t> g_live_threads{0};

struct StartBlock {
  std::shared_ptr<ThreadObject> object;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

// Runs at the end of a winplat thread, whether its start routine returned or ExitThread unwound it.
struct ThreadEnd {
  ThreadRecord& record;
  ~ThreadEnd() {
    run_thread_hooks(false);
    --g_live_threads;
    end_current_thread(record.exit_code);
  }
};

void pass_start_gate(ThreadObject& object) {
  auto lock = lock_dispatcher();
  object.gate.wait(lock, [&] { return object.suspend_count == 0; });
  object.started = true;
}

void* thread_main(void* arg) {
  std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(arg));
  ThreadRecord& self = current_thread();
  adopt_thread_object(block->object);
  pass_start_gate(*block->object);
  ThreadEnd end{self};
  run_thread_hooks(true);
  self.exit_code = block->start(block->parameter);
  return nullptr;
}

// Windows stacks reserve at least the image default however small the request, so a request only
// ever enlarges the host default.
bool set_stack_size(pthread_attr_t& attr, SIZE_T requested) {
  size_t current = 0;
  if (pthread_attr_getstacksize(&attr, &current) != 0) return false;
  if (requested <= current) return true;
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return pthread_attr_setstacksize(&attr, (requested + page - 1) / page * page) == 0;
}

// Starts the host thread and waits until it has reported its id.
bool start_thread(const std::shared_ptr<ThreadObject>& object, SIZE_T stack_size,
                  LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  auto block = std::make_unique<StartBlock>(StartBlock{object, start, parameter});
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  bool ok = set_stack_size(attr, stack_size);
  pthread_t thread;
  ++g_live_threads;
  ok = ok && pthread_create(&thread, &attr, thread_main, block.get()) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) {
    --g_live_threads;
    return false;
  }
  block.release();
  auto lock = lock_dispatcher();
  object->gate.wait(lock, [&] { return object->id != 0; });
  return true;
}

struct CrtStart {
  unsigned (*start)(void*);
  void* argument;
};

DWORD WINAPI crt_thread(LPVOID p) {
  CrtStart s = *static_cast<CrtStart*>(p);
  delete static_cast<CrtStart*>(p);
  return s.start(s.argument);
}

}  // namespace
}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                                      LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId) {
  return winplat::edge::call("CreateThread", nullptr, [&]() -> HANDLE {
    if (!lpStartAddress) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto object = std::make_shared<k::ThreadObject>();
    object->suspend_count = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    HANDLE handle = winplat::handle_insert(object);
    if (!k::start_thread(object, dwStackSize, lpStartAddress, lpParameter)) {
      winplat::handle_remove(handle);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (lpThreadId) *lpThreadId = object->id;
    return handle;
  });
}

WINBASEAPI void WINAPI ExitThread(DWORD dwExitCode) {
  (void)winplat::edge::fault("ExitThread");  // cannot fail: taken and ignored
  k::current_thread().exit_code = dwExitCode;
  pthread_exit(nullptr);
}

WINPLAT_EXTERN_C WINPLAT_EXPORT uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size,
                                                                  unsigned(__stdcall* start_address)(void*),
                                                                  void* arglist, unsigned initflag,
                                                                  unsigned* thrdaddr) {
  return winplat::edge::call("_beginthreadex", 0, [&]() -> uintptr_t {
  if (!start_address) {
    errno = EINVAL;
    return 0;
  }
  auto* start = new (std::nothrow) k::CrtStart{start_address, arglist};
  if (!start) {
    errno = ENOMEM;
    return 0;
  }
  DWORD id = 0;
  HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size, k::crt_thread, start, initflag,
                          &id);
  if (!h) {
    delete start;
    errno = EAGAIN;
    return 0;
  }
  if (thrdaddr) *thrdaddr = id;
  return reinterpret_cast<uintptr_t>(h);
  });
}

WINPLAT_EXTERN_C WINPLAT_EXPORT void __cdecl _endthreadex(unsigned retval) {
  (void)winplat::edge::fault("_endthreadex");  // cannot fail: taken and ignored
  ExitThread(retval);
}

namespace winplat {
size_t LiveThreadCount() { return kernel::g_live_threads.load(); }
}  // namespace winplat
