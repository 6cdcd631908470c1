// The Heap* functions. HEAP_GENERATE_EXCEPTIONS is accepted, but failures are reported by the
// return value only: no structured exceptions exist here.
#include <windows.h>
#include <winplat/control.h>

#include "base/api_edge.h"
#include "core/memory_heaps.h"

namespace memory = winplat::memory;

namespace {

constexpr SIZE_T kSizeFailed = static_cast<SIZE_T>(-1);

}  // namespace

WINBASEAPI HANDLE WINAPI GetProcessHeap(void) {
  return winplat::edge::call("GetProcessHeap", nullptr, [&]() -> HANDLE { return memory::process_heap(); });
}

WINBASEAPI HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  return winplat::edge::call("HeapCreate", nullptr, [&]() -> HANDLE {
    // A fixed-size heap is never smaller than its initial commitment.
    SIZE_T maximum = dwMaximumSize != 0 && dwInitialSize > dwMaximumSize ? dwInitialSize : dwMaximumSize;
    return memory::create_heap(flOptions, maximum);
  });
}

WINBASEAPI BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  return winplat::edge::call("HeapDestroy", FALSE, [&] { return memory::destroy_heap(hHeap); });
}

WINBASEAPI LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  return winplat::edge::call("HeapAlloc", nullptr, [&]() -> LPVOID {
    auto heap = memory::find_heap(hHeap);
    return heap ? heap->alloc(dwFlags, dwBytes) : nullptr;
  });
}

WINBASEAPI LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  return winplat::edge::call("HeapReAlloc", nullptr, [&]() -> LPVOID {
    auto heap = memory::find_heap(hHeap);
    return heap ? heap->realloc(dwFlags, lpMem, dwBytes) : nullptr;
  });
}

WINBASEAPI BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
  return winplat::edge::call("HeapFree", FALSE, [&]() -> BOOL {
  (void)dwFlags;
  auto heap = memory::find_heap(hHeap);
  if (!heap) return FALSE;
  if (!lpMem) return TRUE;
  return heap->free(lpMem) ? TRUE : FALSE;
  });
}

WINBASEAPI SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  return winplat::edge::call("HeapSize", static_cast<SIZE_T>(-1), [&]() -> SIZE_T {
  (void)dwFlags;
  auto heap = memory::find_heap(hHeap);
  auto size = heap ? heap->size(lpMem) : std::nullopt;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kSizeFailed;
  }
  return *size;
  });
}

// lpMem NULL validates the whole heap, which is consistent by construction.
WINBASEAPI BOOL WINAPI HeapValidate(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  return winplat::edge::call("HeapValidate", FALSE, [&]() -> BOOL {
  (void)dwFlags;
  auto heap = memory::find_heap(hHeap);
  if (!heap) return FALSE;
  return !lpMem || heap->contains(lpMem) ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI HeapSetInformation(HANDLE HeapHandle, HEAP_INFORMATION_CLASS HeapInformationClass,
                                          PVOID HeapInformation, SIZE_T HeapInformationLength) {
  return winplat::edge::call("HeapSetInformation", FALSE, [&]() -> BOOL {
  (void)HeapInformation;
  (void)HeapInformationLength;
  if (HeapInformationClass == HeapEnableTerminationOnCorruption) return TRUE;
  if (HeapInformationClass == HeapCompatibilityInformation && memory::find_heap(HeapHandle)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
  });
}
