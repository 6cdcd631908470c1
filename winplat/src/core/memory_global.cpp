// GlobalAlloc and LocalAlloc families: thin entry points over the shared handle table.
#include <windows.h>

#include "base/api_edge.h"
#include "core/memory_handles.h"

namespace memory = winplat::memory;
using memory::Family;

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return winplat::edge::call("GlobalAlloc", nullptr,
                             [&] { return memory::handle_alloc(Family::kGlobal, uFlags, dwBytes); });
}
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return winplat::edge::call("GlobalReAlloc", nullptr,
                             [&] { return memory::handle_realloc(Family::kGlobal, hMem, dwBytes, uFlags); });
}
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  return winplat::edge::call("GlobalFree", hMem, [&]() -> HGLOBAL { return memory::handle_free(hMem); });
}
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  return winplat::edge::call("GlobalSize", 0, [&]() -> SIZE_T { return memory::handle_size(hMem); });
}
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  return winplat::edge::call("GlobalLock", nullptr, [&]() -> LPVOID { return memory::handle_lock(hMem); });
}
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  return winplat::edge::call("GlobalUnlock", FALSE, [&]() -> BOOL { return memory::handle_unlock(hMem); });
}
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
  return winplat::edge::call("GlobalHandle", nullptr, [&]() -> HGLOBAL { return memory::handle_from_pointer(pMem); });
}
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL hMem) {
  return winplat::edge::call("GlobalFlags", GMEM_INVALID_HANDLE,
                             [&]() -> UINT { return memory::handle_flags(Family::kGlobal, hMem); });
}

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return winplat::edge::call("LocalAlloc", nullptr,
                             [&] { return memory::handle_alloc(Family::kLocal, uFlags, uBytes); });
}
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return winplat::edge::call("LocalReAlloc", nullptr,
                             [&] { return memory::handle_realloc(Family::kLocal, hMem, uBytes, uFlags); });
}
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  return winplat::edge::call("LocalFree", hMem, [&]() -> HLOCAL { return memory::handle_free(hMem); });
}
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem) {
  return winplat::edge::call("LocalSize", 0, [&]() -> SIZE_T { return memory::handle_size(hMem); });
}
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem) {
  return winplat::edge::call("LocalLock", nullptr, [&]() -> LPVOID { return memory::handle_lock(hMem); });
}
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem) {
  return winplat::edge::call("LocalUnlock", FALSE, [&]() -> BOOL { return memory::handle_unlock(hMem); });
}
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem) {
  return winplat::edge::call("LocalHandle", nullptr, [&]() -> HLOCAL { return memory::handle_from_pointer(pMem); });
}
WINBASEAPI UINT WINAPI LocalFlags(HLOCAL hMem) {
  return winplat::edge::call("LocalFlags", LMEM_INVALID_HANDLE,
                             [&]() -> UINT { return memory::handle_flags(Family::kLocal, hMem); });
}
