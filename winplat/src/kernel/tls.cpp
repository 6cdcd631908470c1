// Thread-local storage slots. Freeing a slot clears it in every thread, as Windows does: each cell
// remembers the allocation generation it was written under, and a stale cell reads as NULL.
#include <array>
#include <atomic>
#include <mutex>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/thread_state.h"

namespace winplat::kernel {
namespace {

constexpr DWORD kTlsSlots = TLS_MINIMUM_AVAILABLE + 1024;  // the base slots and the expansion slots

struct TlsSlots {
  std::mutex lock;                                      // serialises TlsAlloc/TlsFree
  std::array<std::atomic<uint64_t>, kTlsSlots> generation{};  // 0: free
  uint64_t next_generation = 1;
};

TlsSlots& slots() {
  static auto* s = new TlsSlots;
  return *s;
}

}  // namespace
}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI DWORD WINAPI TlsAlloc(void) {
  return winplat::edge::call("TlsAlloc", TLS_OUT_OF_INDEXES, [&]() -> DWORD {
  auto& s = k::slots();
  std::lock_guard guard(s.lock);
  for (DWORD i = 0; i < k::kTlsSlots; ++i) {
    if (s.generation[i].load() != 0) continue;
    s.generation[i].store(s.next_generation++);
    return i;
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
  });
}

WINBASEAPI LPVOID WINAPI TlsGetValue(DWORD dwTlsIndex) {
  return winplat::edge::call("TlsGetValue", nullptr, [&]() -> LPVOID {
  if (dwTlsIndex >= k::kTlsSlots) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto& cells = k::current_thread().tls;
  uint64_t generation = k::slots().generation[dwTlsIndex].load();
  SetLastError(ERROR_SUCCESS);  // callers tell a stored NULL from a failure by it
  if (dwTlsIndex >= cells.size() || cells[dwTlsIndex].generation != generation) return nullptr;
  return cells[dwTlsIndex].value;
  });
}

WINBASEAPI BOOL WINAPI TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  if (dwTlsIndex >= k::kTlsSlots) return k::fail(ERROR_INVALID_PARAMETER);
  return winplat::edge::call("TlsSetValue", FALSE, [&]() -> BOOL {
    auto& cells = k::current_thread().tls;
    if (dwTlsIndex >= cells.size()) cells.resize(dwTlsIndex + 1);
    cells[dwTlsIndex] = {k::slots().generation[dwTlsIndex].load(), lpTlsValue};
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI TlsFree(DWORD dwTlsIndex) {
  return winplat::edge::call("TlsFree", FALSE, [&]() -> BOOL {
  auto& s = k::slots();
  std::lock_guard guard(s.lock);
  if (dwTlsIndex >= k::kTlsSlots || s.generation[dwTlsIndex].load() == 0) return k::fail(ERROR_INVALID_PARAMETER);
  s.generation[dwTlsIndex].store(0);
  return TRUE;
  });
}
