// wsprintf: output stops at 1023 characters plus the terminator, the size of user32's buffer.
#include <windows.h>

#include "base/api_edge.h"
#include "core/format_engine.h"

namespace format = winplat::format;

namespace {

constexpr size_t kLimit = 1024;  // characters, terminator included

template <class Char>
int wsprintf_into(Char* out, const Char* fmt, va_list list) {
  if (!out || !fmt) {
    if (out) out[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  format::Sink<Char> sink(out, kLimit - 1);
  bool ok = format::format_list(sink, fmt, list, format::Dialect::kWsprintf);
  out[sink.stored()] = 0;
  if (!ok) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return static_cast<int>(sink.stored());
}

}  // namespace

WINBASEAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
  return winplat::edge::call("wvsprintfW", 0, [&]() -> int {
  return wsprintf_into(lpOut, lpFmt, arglist);
  });
}
WINBASEAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist) {
  return winplat::edge::call("wvsprintfA", 0, [&]() -> int {
  return wsprintf_into(lpOut, lpFmt, arglist);
  });
}

WINBASEAPI int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list list;
  va_start(list, lpFmt);
  int n = winplat::edge::call("wsprintfW", 0, [&] { return wsprintf_into(lpOut, lpFmt, list); });
  va_end(list);
  return n;
}

WINBASEAPI int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...) {
  va_list list;
  va_start(list, lpFmt);
  int n = winplat::edge::call("wsprintfA", 0, [&] { return wsprintf_into(lpOut, lpFmt, list); });
  va_end(list);
  return n;
}
