// The COM task allocator.
#include <objbase.h>

#include <cstdlib>

WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
WINBASEAPI LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb ? cb : 1); }
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv) { std::free(pv); }
