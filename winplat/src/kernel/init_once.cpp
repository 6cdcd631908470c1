// One-time initialisation in the caller's pointer-sized INIT_ONCE: 0 before, 1 while a thread runs the
// callback (others sleep on the low word), and afterwards the callback's context with bit 1 set.
#include <windows.h>

#include "base/api_edge.h"
#include "kernel/futex.h"

namespace winplat::kernel {
namespace {

constexpr uintptr_t kRunning = 1;
constexpr uintptr_t kDone = 2;
constexpr uintptr_t kStateBits = (uintptr_t{1} << INIT_ONCE_CTX_RESERVED_BITS) - 1;

std::atomic_ref<uintptr_t> state_of(PINIT_ONCE once) {
  return std::atomic_ref<uintptr_t>(*reinterpret_cast<uintptr_t*>(&once->Ptr));
}

// Runs the callback as the one initialising thread; TRUE when it succeeded.
BOOL run_callback(PINIT_ONCE once, PINIT_ONCE_FN fn, PVOID parameter, LPVOID* context) {
  PVOID result = nullptr;
  BOOL ok = fn(once, parameter, &result);
  auto bits = reinterpret_cast<uintptr_t>(result);
  if (ok && (bits & kStateBits)) {  // the low bits belong to the state
    SetLastError(ERROR_INVALID_PARAMETER);
    ok = FALSE;
  }
  state_of(once).store(ok ? (bits | kDone) : 0);
  futex_wake_all(futex_word(&once->Ptr));
  if (ok && context) *context = result;
  return ok;
}

}  // namespace
}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI void WINAPI InitOnceInitialize(PINIT_ONCE InitOnce) {
  winplat::edge::run("InitOnceInitialize", [&] { InitOnce->Ptr = nullptr; });
}

// A failed callback leaves the INIT_ONCE as it was, so a later call tries again.
WINBASEAPI BOOL WINAPI InitOnceExecuteOnce(PINIT_ONCE InitOnce, PINIT_ONCE_FN InitFn, PVOID Parameter,
                                           LPVOID* Context) {
  return winplat::edge::call("InitOnceExecuteOnce", FALSE, [&]() -> BOOL {
  auto state = k::state_of(InitOnce);
  for (;;) {
    uintptr_t s = state.load();
    if ((s & k::kStateBits) == k::kDone) {
      if (Context) *Context = reinterpret_cast<PVOID>(s & ~k::kStateBits);
      return TRUE;
    }
    if (s == 0 && state.compare_exchange_strong(s, k::kRunning))
      return k::run_callback(InitOnce, InitFn, Parameter, Context);
    if (s == k::kRunning)
      k::futex_wait(k::futex_word(&InitOnce->Ptr), static_cast<uint32_t>(k::kRunning), std::nullopt);
  }
  });
}
