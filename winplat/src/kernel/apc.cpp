// User APCs: queued to a thread, run when it next enters an alertable wait.
#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/thread_state.h"

namespace winplat::kernel {

void run_queued_apcs(ThreadObject& self) {
  for (;;) {
    std::pair<PAPCFUNC, ULONG_PTR> apc;
    {
      auto lock = lock_dispatcher();
      if (self.apcs.empty()) return;
      apc = self.apcs.front();
      self.apcs.pop_front();
    }
    apc.first(apc.second);
  }
}

}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI DWORD WINAPI QueueUserAPC(PAPCFUNC pfnAPC, HANDLE hThread, ULONG_PTR dwData) {
  return winplat::edge::call("QueueUserAPC", 0, [&]() -> DWORD {
    auto thread = k::resolve_thread(hThread);
    if (!thread) return k::fail(ERROR_INVALID_HANDLE);
    if (!pfnAPC) return k::fail(ERROR_INVALID_PARAMETER);
    auto lock = k::lock_dispatcher();
    if (thread->ended) return k::fail(ERROR_GEN_FAILURE);
    thread->apcs.emplace_back(pfnAPC, dwData);
    k::wake_alertable(*thread);
    return 1;
  });
}
