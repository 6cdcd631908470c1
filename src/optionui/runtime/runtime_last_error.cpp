// The Option UI last error: one cell per thread behind a TLS index, apart from the system's last error,
// which these calls leave as they found it.
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/runtime_state.h"

namespace {

POU_TLS_STRUCT CellOfThread(bool create) {
  DWORD index = ou::Library().tlsIndex;
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  auto* cell = static_cast<POU_TLS_STRUCT>(TlsGetValue(index));
  if (cell || !create) return cell;
  HeapBlock<OU_TLS_STRUCT> block = AllocHeapBlock<OU_TLS_STRUCT>(sizeof(OU_TLS_STRUCT));
  if (!block || !TlsSetValue(index, block.get())) return nullptr;
  return block.release();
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
  HeapBlock<OU_TLS_STRUCT> block(cell);
  TlsSetValue(ou::Library().tlsIndex, nullptr);
}
