// CoInitialize / CoInitializeEx / CoUninitialize: a count and a concurrency model per thread. The
// first call of a thread gives S_OK, later ones with the same model S_FALSE, a different model
// RPC_E_CHANGED_MODE. While any thread is in the multithreaded apartment, threads that never
// initialised COM use it implicitly.
#include <objbase.h>

#include <atomic>

#include "base/api_edge.h"
#include "com/class_table.h"

namespace {

std::atomic<int> g_mta_threads{0};

struct ThreadCom {
  int count = 0;
  DWORD model = COINIT_MULTITHREADED;
  ~ThreadCom() {
    if (count > 0 && model == COINIT_MULTITHREADED) --g_mta_threads;
  }
};
thread_local ThreadCom t_com;

constexpr DWORD kKnownFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

}  // namespace

namespace winplat::com {
bool com_usable() { return t_com.count > 0 || g_mta_threads > 0; }
}  // namespace winplat::com

WINBASEAPI HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  return winplat::edge::hresult("CoInitializeEx", [&]() -> HRESULT {
  if (pvReserved || (dwCoInit & ~kKnownFlags)) return E_INVALIDARG;
  DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  ThreadCom& t = t_com;
  if (t.count > 0) {
    if (t.model != model) return RPC_E_CHANGED_MODE;
    ++t.count;
    return S_FALSE;
  }
  t.count = 1;
  t.model = model;
  if (model == COINIT_MULTITHREADED) ++g_mta_threads;
  return S_OK;
  });
}

WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID pvReserved) {
  return winplat::edge::hresult("CoInitialize", [&]() -> HRESULT {
  return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
  });
}

WINBASEAPI void WINAPI CoUninitialize(void) {
  winplat::edge::run("CoUninitialize", [&] {
  ThreadCom& t = t_com;
  if (t.count == 0) return;
  if (--t.count == 0 && t.model == COINIT_MULTITHREADED) --g_mta_threads;
  });
}
