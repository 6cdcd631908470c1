#include <cstdarg>

#include <windows.h>

#include "driver/common/string_helpers.h"

namespace {

// wvsprintfW stores at most 1024 characters with the terminator.
constexpr int kFormatterChars = 1025;

}  // namespace

int FormatStringW(LPWSTR dst, int dstChars, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = FormatStringVW(dst, dstChars, format, args);
  va_end(args);
  return n;
}

int FormatStringVW(LPWSTR dst, int dstChars, LPCWSTR format, va_list args) {
  if (!dst || dstChars <= 0) return 0;
  dst[0] = 0;
  if (!format) return 0;
  WCHAR text[kFormatterChars] = {};
  wvsprintfW(text, format, args);
  CopyString(dst, dstChars, text);
  return WideLength(dst);
}
