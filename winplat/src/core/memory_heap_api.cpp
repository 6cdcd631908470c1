// The Heap* functions. HEAP_GENERATE_EXCEPTIONS is accepted, but failures are reported by the
// return value only: no structured exceptions exist here.
#include <windows.h>
#include <winplat/control.h>

#include "core/memory_guard.h"
#include "core/memory_heaps.h"

using winplat::guarded;
namespace memory = winplat::memory;

namespace {

constexpr SIZE_T kSizeFailed = static_cast<SIZE_T>(-1);

std::optional<DWORD> fault(const char* name) { return winplat::TakeFault(name); }

}  // namespace

WINBASEAPI HANDLE WINAPI GetProcessHeap(void) { return memory::process_heap(); }

WINBASEAPI HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  return guarded<HANDLE>(nullptr, [&]() -> HANDLE {
    if (auto error = fault("HeapCreate")) {
      SetLastError(*error);
      return nullptr;
    }
    // A fixed-size heap is never smaller than its initial commitment.
    SIZE_T maximum = dwMaximumSize != 0 && dwInitialSize > dwMaximumSize ? dwInitialSize : dwMaximumSize;
    return memory::create_heap(flOptions, maximum);
  });
}

WINBASEAPI BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  return guarded<BOOL>(FALSE, [&] { return memory::destroy_heap(hHeap); });
}

WINBASEAPI LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  return guarded<LPVOID>(nullptr, [&]() -> LPVOID {
    if (auto error = fault("HeapAlloc")) {
      SetLastError(*error);
      return nullptr;
    }
    auto heap = memory::find_heap(hHeap);
    return heap ? heap->alloc(dwFlags, dwBytes) : nullptr;
  });
}

WINBASEAPI LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  return guarded<LPVOID>(nullptr, [&]() -> LPVOID {
    if (auto error = fault("HeapReAlloc")) {
      SetLastError(*error);
      return nullptr;
    }
    auto heap = memory::find_heap(hHeap);
    return heap ? heap->realloc(dwFlags, lpMem, dwBytes) : nullptr;
  });
}

WINBASEAPI BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem) {
  (void)dwFlags;
  auto heap = memory::find_heap(hHeap);
  if (!heap) return FALSE;
  if (!lpMem) return TRUE;
  return heap->free(lpMem) ? TRUE : FALSE;
}

WINBASEAPI SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  (void)dwFlags;
  auto heap = memory::find_heap(hHeap);
  auto size = heap ? heap->size(lpMem) : std::nullopt;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kSizeFailed;
  }
  return *size;
}

// lpMem NULL validates the whole heap, which is consistent by construction.
WINBASEAPI BOOL WINAPI HeapValidate(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem) {
  (void)dwFlags;
  auto heap = memory::find_heap(hHeap);
  if (!heap) return FALSE;
  return !lpMem || heap->contains(lpMem) ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI HeapSetInformation(HANDLE HeapHandle, HEAP_INFORMATION_CLASS HeapInformationClass,
                                          PVOID HeapInformation, SIZE_T HeapInformationLength) {
  (void)HeapInformation;
  (void)HeapInformationLength;
  if (HeapInformationClass == HeapEnableTerminationOnCorruption) return TRUE;
  if (HeapInformationClass == HeapCompatibilityInformation && memory::find_heap(HeapHandle)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
