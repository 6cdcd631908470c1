// The Option UI last error: one cell per thread behind a TLS index, apart from the system's last error,
// which these calls leave as they found it.
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/runtime_state.h"

namespace {

POU_TLS_STRUCT CellOfThread(bool create) {
  DWORD index = ou::Library().tlsIndex;
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  auto* cell = static_cast<POU_TLS_STRUCT>(TlsGetValue(index));
  if (cell || !create) return cell;
  cell = static_cast<POU_TLS_STRUCT>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(OU_TLS_STRUCT)));
  if (cell && !TlsSetValue(index, cell)) {
    HeapFree(GetProcessHeap(), 0, cell);
    cell = nullptr;
  }
  return cell;
}

}  // namespace

DLLEXPORT void WINAPI CouSetLastError(DWORD error) {
  ou::SystemErrorKeeper keep;
  if (POU_TLS_STRUCT cell = CellOfThread(true)) cell->lastError = error;
}

DLLEXPORT DWORD WINAPI RtouGetLastError(void) {
  ou::SystemErrorKeeper keep;
  if (!CouInitLibrary()) return OU_ERR_NOT_INITIALIZED;
  POU_TLS_STRUCT cell = CellOfThread(true);
  return cell ? cell->lastError : OU_ERR_NOT_INITIALIZED;
}

DLLEXPORT POU_TLS_STRUCT WINAPI CouGetTlsStruct(void) {
  ou::SystemErrorKeeper keep;
  return CellOfThread(true);
}

DLLEXPORT void WINAPI CouFreeTlsThread(void) {
  ou::SystemErrorKeeper keep;
  POU_TLS_STRUCT cell = CellOfThread(false);
  if (!cell) return;
  TlsSetValue(ou::Library().tlsIndex, nullptr);
  HeapFree(GetProcessHeap(), 0, cell);
}
