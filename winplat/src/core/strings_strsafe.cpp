// strsafe copy, concatenation and length: sizes above STRSAFE_MAX_CCH or of 0 are invalid, and
// a result that does not fit is cut, terminated and reported as STRSAFE_E_INSUFFICIENT_BUFFER.
#include <strsafe.h>

#include "base/api_edge.h"

namespace {

bool valid_cch(const void* dest, size_t cch) { return dest && cch != 0 && cch <= STRSAFE_MAX_CCH; }

// Copies at most limit characters of src into dest (room for cch - 1), always terminating.
template <class C>
HRESULT copy_into(C* dest, size_t cch, const C* src, size_t limit) {
  if (!src) {
    dest[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  size_t i = 0;
  for (; i + 1 < cch && i < limit && src[i]; ++i) dest[i] = src[i];
  dest[i] = 0;
  return (i < limit && src[i]) ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

template <class C>
HRESULT copy(C* dest, size_t cch, const C* src, size_t limit = STRSAFE_MAX_CCH) {
  if (!valid_cch(dest, cch)) return STRSAFE_E_INVALID_PARAMETER;
  if (limit > STRSAFE_MAX_CCH) {
    dest[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  return copy_into(dest, cch, src, limit);
}

template <class C>
HRESULT concat(C* dest, size_t cch, const C* src) {
  if (!valid_cch(dest, cch)) return STRSAFE_E_INVALID_PARAMETER;
  size_t used = 0;
  while (used < cch && dest[used]) ++used;
  if (used == cch) return STRSAFE_E_INVALID_PARAMETER;  // destination not terminated
  return copy_into(dest + used, cch - used, src, STRSAFE_MAX_CCH);
}

template <class C>
HRESULT length(const C* s, size_t cch_max, size_t* out) {
  size_t n = 0;
  bool ok = s && cch_max != 0 && cch_max <= STRSAFE_MAX_CCH;
  if (ok) {
    while (n < cch_max && s[n]) ++n;
    ok = n < cch_max;
  }
  if (out) *out = ok ? n : 0;
  return ok ? S_OK : STRSAFE_E_INVALID_PARAMETER;
}

template <class C>
size_t cch_of(size_t cb) {
  return cb / sizeof(C);
}

}  // namespace

WINBASEAPI HRESULT StringCchCopyW(STRSAFE_LPWSTR pszDest, size_t cchDest, STRSAFE_LPCWSTR pszSrc) {
  return winplat::edge::hresult("StringCchCopyW", [&]() -> HRESULT {
  return copy(pszDest, cchDest, pszSrc);
  });
}
WINBASEAPI HRESULT StringCchCopyA(STRSAFE_LPSTR pszDest, size_t cchDest, STRSAFE_LPCSTR pszSrc) {
  return winplat::edge::hresult("StringCchCopyA", [&]() -> HRESULT {
  return copy(pszDest, cchDest, pszSrc);
  });
}
WINBASEAPI HRESULT StringCchCopyNW(STRSAFE_LPWSTR pszDest, size_t cchDest, STRSAFE_LPCWSTR pszSrc, size_t cchToCopy) {
  return winplat::edge::hresult("StringCchCopyNW", [&]() -> HRESULT {
  return copy(pszDest, cchDest, pszSrc, cchToCopy);
  });
}
WINBASEAPI HRESULT StringCchCopyNA(STRSAFE_LPSTR pszDest, size_t cchDest, STRSAFE_LPCSTR pszSrc, size_t cchToCopy) {
  return winplat::edge::hresult("StringCchCopyNA", [&]() -> HRESULT {
  return copy(pszDest, cchDest, pszSrc, cchToCopy);
  });
}
WINBASEAPI HRESULT StringCbCopyW(STRSAFE_LPWSTR pszDest, size_t cbDest, STRSAFE_LPCWSTR pszSrc) {
  return winplat::edge::hresult("StringCbCopyW", [&]() -> HRESULT {
  return copy(pszDest, cch_of<WCHAR>(cbDest), pszSrc);
  });
}
WINBASEAPI HRESULT StringCbCopyA(STRSAFE_LPSTR pszDest, size_t cbDest, STRSAFE_LPCSTR pszSrc) {
  return winplat::edge::hresult("StringCbCopyA", [&]() -> HRESULT {
  return copy(pszDest, cbDest, pszSrc);
  });
}
WINBASEAPI HRESULT StringCchCatW(STRSAFE_LPWSTR pszDest, size_t cchDest, STRSAFE_LPCWSTR pszSrc) {
  return winplat::edge::hresult("StringCchCatW", [&]() -> HRESULT {
  return concat(pszDest, cchDest, pszSrc);
  });
}
WINBASEAPI HRESULT StringCchCatA(STRSAFE_LPSTR pszDest, size_t cchDest, STRSAFE_LPCSTR pszSrc) {
  return winplat::edge::hresult("StringCchCatA", [&]() -> HRESULT {
  return concat(pszDest, cchDest, pszSrc);
  });
}
WINBASEAPI HRESULT StringCbCatW(STRSAFE_LPWSTR pszDest, size_t cbDest, STRSAFE_LPCWSTR pszSrc) {
  return winplat::edge::hresult("StringCbCatW", [&]() -> HRESULT {
  return concat(pszDest, cch_of<WCHAR>(cbDest), pszSrc);
  });
}
WINBASEAPI HRESULT StringCbCatA(STRSAFE_LPSTR pszDest, size_t cbDest, STRSAFE_LPCSTR pszSrc) {
  return winplat::edge::hresult("StringCbCatA", [&]() -> HRESULT {
  return concat(pszDest, cbDest, pszSrc);
  });
}
WINBASEAPI HRESULT StringCchLengthW(STRSAFE_LPCWSTR psz, size_t cchMax, size_t* pcchLength) {
  return winplat::edge::hresult("StringCchLengthW", [&]() -> HRESULT {
  return length(psz, cchMax, pcchLength);
  });
}
WINBASEAPI HRESULT StringCchLengthA(STRSAFE_LPCSTR psz, size_t cchMax, size_t* pcchLength) {
  return winplat::edge::hresult("StringCchLengthA", [&]() -> HRESULT {
  return length(psz, cchMax, pcchLength);
  });
}
WINBASEAPI HRESULT StringCbLengthW(STRSAFE_LPCWSTR psz, size_t cbMax, size_t* pcbLength) {
  return winplat::edge::hresult("StringCbLengthW", [&]() -> HRESULT {
  HRESULT hr = length(psz, cch_of<WCHAR>(cbMax), pcbLength);
  if (pcbLength) *pcbLength *= sizeof(WCHAR);
  return hr;
  });
}
WINBASEAPI HRESULT StringCbLengthA(STRSAFE_LPCSTR psz, size_t cbMax, size_t* pcbLength) {
  return winplat::edge::hresult("StringCbLengthA", [&]() -> HRESULT {
  return length(psz, cbMax, pcbLength);
  });
}
