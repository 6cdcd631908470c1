// lstrlen, lstrcpy, lstrcpyn and lstrcat. Windows returns NULL (or 0) instead of faulting on a NULL
// argument, so these do the same.
#include <windows.h>

#include "base/api_edge.h"

namespace {

template <class C>
int length(const C* s) {
  if (!s) return 0;
  const C* p = s;
  while (*p) ++p;
  return static_cast<int>(p - s);
}

template <class C>
C* copy(C* dest, const C* src) {
  if (!dest || !src) return nullptr;
  C* d = dest;
  while ((*d++ = *src++) != 0) {
  }
  return dest;
}

// At most n-1 characters and always the terminator; n = 0 writes nothing.
template <class C>
C* copy_n(C* dest, const C* src, int n) {
  if (!dest || !src) return nullptr;
  auto room = static_cast<unsigned>(n);
  C* d = dest;
  while (room > 1 && *src) {
    *d++ = *src++;
    --room;
  }
  if (room) *d = 0;
  return dest;
}

template <class C>
C* concat(C* dest, const C* src) {
  if (!dest || !src) return nullptr;
  copy(dest + length(dest), src);
  return dest;
}

}  // namespace

WINBASEAPI int WINAPI lstrlenW(LPCWSTR lpString) {
  return winplat::edge::always("lstrlenW", {}, [&]() -> int { return length(lpString); });
}
WINBASEAPI int WINAPI lstrlenA(LPCSTR lpString) {
  return winplat::edge::always("lstrlenA", {}, [&]() -> int { return length(lpString); });
}
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  return winplat::edge::call("lstrcpyW", nullptr, [&]() -> LPWSTR { return copy(lpString1, lpString2); });
}
WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
  return winplat::edge::call("lstrcpyA", nullptr, [&]() -> LPSTR { return copy(lpString1, lpString2); });
}
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  return winplat::edge::call("lstrcpynW", nullptr, [&]() -> LPWSTR {
  return copy_n(lpString1, lpString2, iMaxLength);
  });
}
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  return winplat::edge::call("lstrcpynA", nullptr, [&]() -> LPSTR {
  return copy_n(lpString1, lpString2, iMaxLength);
  });
}
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  return winplat::edge::call("lstrcatW", nullptr, [&]() -> LPWSTR { return concat(lpString1, lpString2); });
}
WINBASEAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
  return winplat::edge::call("lstrcatA", nullptr, [&]() -> LPSTR { return concat(lpString1, lpString2); });
}
