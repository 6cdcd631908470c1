// strsafe's printf forms: the CRT dialect, always terminated, truncation reported by HRESULT.
#include <strsafe.h>

#include "base/api_edge.h"
#include "core/format_engine.h"

namespace format = winplat::format;

namespace {

template <class Char>
HRESULT print(Char* dest, size_t cch, const Char* fmt, va_list list) {
  if (!dest || cch == 0 || cch > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  if (!fmt) {
    dest[0] = 0;
    return STRSAFE_E_INVALID_PARAMETER;
  }
  format::Sink<Char> sink(dest, cch - 1);
  bool ok = format::format_list(sink, fmt, list, format::Dialect::kCrt);
  dest[sink.stored()] = 0;
  if (!ok) return E_OUTOFMEMORY;
  return sink.count() > cch - 1 ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

template <class Char>
size_t cch_of(size_t cb) {
  return cb / sizeof(Char);
}

}  // namespace

WINBASEAPI HRESULT StringCchVPrintfW(STRSAFE_LPWSTR pszDest, size_t cchDest, STRSAFE_LPCWSTR pszFormat,
                                     va_list argList) {
  return winplat::edge::hresult("StringCchVPrintfW", [&]() -> HRESULT {
  return print(pszDest, cchDest, pszFormat, argList);
  });
}
WINBASEAPI HRESULT StringCchVPrintfA(STRSAFE_LPSTR pszDest, size_t cchDest, STRSAFE_LPCSTR pszFormat, va_list argList) {
  return winplat::edge::hresult("StringCchVPrintfA", [&]() -> HRESULT {
  return print(pszDest, cchDest, pszFormat, argList);
  });
}
WINBASEAPI HRESULT StringCbVPrintfW(STRSAFE_LPWSTR pszDest, size_t cbDest, STRSAFE_LPCWSTR pszFormat, va_list argList) {
  return winplat::edge::hresult("StringCbVPrintfW", [&]() -> HRESULT {
  return print(pszDest, cch_of<WCHAR>(cbDest), pszFormat, argList);
  });
}
WINBASEAPI HRESULT StringCbVPrintfA(STRSAFE_LPSTR pszDest, size_t cbDest, STRSAFE_LPCSTR pszFormat, va_list argList) {
  return winplat::edge::hresult("StringCbVPrintfA", [&]() -> HRESULT {
  return print(pszDest, cbDest, pszFormat, argList);
  });
}

#define WINPLAT_STRSAFE_VARIADIC(call, last)                                        \
  va_list list;                                                                     \
  va_start(list, last);                                                             \
  HRESULT hr = winplat::edge::hresult(__func__, [&]() -> HRESULT { return call; }); \
  va_end(list);                                                                     \
  return hr

WINBASEAPI HRESULT StringCchPrintfW(STRSAFE_LPWSTR pszDest, size_t cchDest, STRSAFE_LPCWSTR pszFormat, ...) {
  WINPLAT_STRSAFE_VARIADIC(print(pszDest, cchDest, pszFormat, list), pszFormat);
}
WINBASEAPI HRESULT StringCchPrintfA(STRSAFE_LPSTR pszDest, size_t cchDest, STRSAFE_LPCSTR pszFormat, ...) {
  WINPLAT_STRSAFE_VARIADIC(print(pszDest, cchDest, pszFormat, list), pszFormat);
}
WINBASEAPI HRESULT StringCbPrintfW(STRSAFE_LPWSTR pszDest, size_t cbDest, STRSAFE_LPCWSTR pszFormat, ...) {
  WINPLAT_STRSAFE_VARIADIC(print(pszDest, cch_of<WCHAR>(cbDest), pszFormat, list), pszFormat);
}
WINBASEAPI HRESULT StringCbPrintfA(STRSAFE_LPSTR pszDest, size_t cbDest, STRSAFE_LPCSTR pszFormat, ...) {
  WINPLAT_STRSAFE_VARIADIC(print(pszDest, cbDest, pszFormat, list), pszFormat);
}
