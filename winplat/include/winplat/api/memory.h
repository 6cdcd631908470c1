// Memory: the Global/Local handle allocators, private heaps and the memory fill/copy helpers.
#pragma once
#include <cstring>

#include "winnt.h"

// GlobalAlloc/GlobalReAlloc flags and GlobalFlags results.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
// Same bit as GMEM_SHARE, so code that reads the flags cannot tell which of the two names the
// caller used.
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
// GMEM_MODIFY (0x0080) lies outside this mask: 0x7F72 has 0x72 as its low byte, which covers 0x40,
// 0x20, 0x10 and 0x02 only. A check against the mask has to deal with GMEM_MODIFY separately.
#define GMEM_VALID_FLAGS 0x7F72
#define GMEM_INVALID_HANDLE 0x8000
// Shares its value with GMEM_NOTIFY; this one is read from a GlobalFlags result, the other is
// passed in.
#define GMEM_DISCARDED 0x4000
// The low byte of a GlobalFlags result is a count, not flags: 0x4003 means discarded with three
// locks, so testing that result for GMEM_MOVEABLE would misread the count.
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// LocalAlloc/LocalReAlloc flags and LocalFlags results.
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
// Four bits wide, unlike the single-bit GMEM_DISCARDABLE (0x0100), so the Global and Local flag
// sets are not interchangeable here.
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_VALID_FLAGS 0x0F72
#define LMEM_INVALID_HANDLE 0x8000
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND (LMEM_MOVEABLE)
#define NONZEROLPTR (LMEM_FIXED)

WINBASEAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Size comes before flags, the reverse of GlobalAlloc; both are integers, so swapped arguments
// still compile.
WINBASEAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
WINBASEAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
WINBASEAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
WINBASEAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);
WINBASEAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
WINBASEAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
WINBASEAPI UINT WINAPI GlobalFlags(HGLOBAL hMem);

WINBASEAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
WINBASEAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
WINBASEAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
WINBASEAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);
WINBASEAPI LPVOID WINAPI LocalLock(HLOCAL hMem);
WINBASEAPI BOOL WINAPI LocalUnlock(HLOCAL hMem);
WINBASEAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem);
WINBASEAPI UINT WINAPI LocalFlags(HLOCAL hMem);

// Heap options and allocation flags.
#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GROWABLE 0x00000002
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010
#define HEAP_CREATE_ENABLE_EXECUTE 0x00040000

typedef enum _HEAP_INFORMATION_CLASS {
  HeapCompatibilityInformation = 0,
  HeapEnableTerminationOnCorruption = 1,
} HEAP_INFORMATION_CLASS;

WINBASEAPI HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
WINBASEAPI BOOL WINAPI HeapDestroy(HANDLE hHeap);
WINBASEAPI LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
WINBASEAPI LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
WINBASEAPI BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
WINBASEAPI SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
WINBASEAPI BOOL WINAPI HeapValidate(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);
WINBASEAPI HANDLE WINAPI GetProcessHeap(void);
WINBASEAPI BOOL WINAPI HeapSetInformation(HANDLE HeapHandle, HEAP_INFORMATION_CLASS HeapInformationClass,
                                          PVOID HeapInformation, SIZE_T HeapInformationLength);

// Fill and copy helpers. Functions rather than bare memset/memcpy macros, so that records with
// constructors can be cleared the Windows way without the compiler's class-memaccess diagnostics.
inline void RtlZeroMemory(void* Destination, SIZE_T Length) { std::memset(Destination, 0, Length); }
// Source and Destination must not overlap, as memcpy requires; use RtlMoveMemory for ranges that
// may.
inline void RtlCopyMemory(void* Destination, const void* Source, SIZE_T Length) {
  std::memcpy(Destination, Source, Length);
}
inline void RtlMoveMemory(void* Destination, const void* Source, SIZE_T Length) {
  std::memmove(Destination, Source, Length);
}
// Length precedes Fill, the reverse of memset. Swapping them compiles: (p, 0xFF, 16) writes 255
// bytes of 0x10 instead of 16 bytes of 0xFF.
inline void RtlFillMemory(void* Destination, SIZE_T Length, BYTE Fill) { std::memset(Destination, Fill, Length); }
// True means equal, the opposite sense of memcmp's zero. A Length of 0 gives true, and padding
// bytes inside structures take part in the comparison.
inline bool RtlEqualMemory(const void* Source1, const void* Source2, SIZE_T Length) {
  return std::memcmp(Source1, Source2, Length) == 0;
}
// Not optimised away even when the buffer is never read again (clearing secrets).
inline PVOID RtlSecureZeroMemory(PVOID ptr, SIZE_T cnt) {
  // Writes through a volatile pointer count as observable behaviour, so the compiler must keep
  // each one; a plain memset could be dropped as a dead store.
  volatile BYTE* p = static_cast<volatile BYTE*>(ptr);
  while (cnt--) *p++ = 0;
  // The caller gets the start of the buffer, since p has moved past its end by now.
  return ptr;
}
// These aliases take no parameters, so the preprocessor replaces the bare word wherever it
// appears, including members or methods that happen to share the name.
#define ZeroMemory RtlZeroMemory
#define CopyMemory RtlCopyMemory
#define MoveMemory RtlMoveMemory
#define FillMemory RtlFillMemory
#define EqualMemory RtlEqualMemory
#define SecureZeroMemory RtlSecureZeroMemory
