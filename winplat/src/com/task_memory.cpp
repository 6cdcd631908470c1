// The COM task allocator.
#include <objbase.h>

#include <cstdlib>

#include "base/api_edge.h"

WINBASEAPI LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb) {
  return winplat::edge::call("CoTaskMemAlloc", nullptr, [&]() -> LPVOID { return std::malloc(cb ? cb : 1); });
}
WINBASEAPI LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  return winplat::edge::call("CoTaskMemRealloc", nullptr, [&]() -> LPVOID { return std::realloc(pv, cb ? cb : 1); });
}
WINBASEAPI void WINAPI CoTaskMemFree(LPVOID pv) {
  winplat::edge::run("CoTaskMemFree", [&] { std::free(pv); });
}
