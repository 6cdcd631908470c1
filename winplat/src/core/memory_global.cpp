// GlobalAlloc and LocalAlloc families: thin entry points over the shared handle table.
#include <windows.h>

#include "core/memory_guard.h"
#include "core/memory_handles.h"

using winplat::guarded;
namespace memory = winplat::memory;
using memory::Family;

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return guarded<HGLOBAL>(nullptr, [&] { return memory::handle_alloc(Family::kGlobal, uFlags, dwBytes); });
}
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return guarded<HGLOBAL>(nullptr, [&] { return memory::handle_realloc(Family::kGlobal, hMem, dwBytes, uFlags); });
}
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return memory::handle_free(hMem); }
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return memory::handle_size(hMem); }
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return memory::handle_lock(hMem); }
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return memory::handle_unlock(hMem); }
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) { return memory::handle_from_pointer(pMem); }
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL hMem) { return memory::handle_flags(Family::kGlobal, hMem); }

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return guarded<HLOCAL>(nullptr, [&] { return memory::handle_alloc(Family::kLocal, uFlags, uBytes); });
}
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return guarded<HLOCAL>(nullptr, [&] { return memory::handle_realloc(Family::kLocal, hMem, uBytes, uFlags); });
}
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem) { return memory::handle_free(hMem); }
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem) { return memory::handle_size(hMem); }
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem) { return memory::handle_lock(hMem); }
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem) { return memory::handle_unlock(hMem); }
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem) { return memory::handle_from_pointer(pMem); }
WINBASEAPI UINT WINAPI LocalFlags(HLOCAL hMem) { return memory::handle_flags(Family::kLocal, hMem); }
