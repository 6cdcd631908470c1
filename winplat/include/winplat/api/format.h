// Formatted text: user32's wsprintf family and the C run-time's bounded printf family, with the
// Windows format language (%s is wide in the wide functions, long is 32 bits, %I64d, ...).
#pragma once
#include <cstdarg>
#include <cstddef>

#include "winnt.h"
#include "winplat/api/strings.h"

// wsprintf: at most 1024 characters including the terminator, no floating point, no '*'.
WINBASEAPI int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
WINBASEAPI int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
WINBASEAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

// ---- C run-time ------------------------------------------------------------------------------
// _snwprintf/_snprintf: -1 when the output does not fit in count, and then no terminator; exactly
// count characters are stored unterminated. A NULL buffer with count 0 asks for the length.
WINPLAT_EXPORT int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...);
WINPLAT_EXPORT int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
WINPLAT_EXPORT int _snprintf(char* buffer, size_t count, const char* format, ...);
WINPLAT_EXPORT int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);

// The _s forms always terminate. Output beyond count (or, with _TRUNCATE, beyond the buffer) is cut
// and reported as -1; output that overflows the buffer otherwise empties it and fails with ERANGE.
WINPLAT_EXPORT int _snwprintf_s(char16_t* buffer, size_t sizeOfBuffer, size_t count, const char16_t* format, ...);
WINPLAT_EXPORT int _vsnwprintf_s(char16_t* buffer, size_t sizeOfBuffer, size_t count, const char16_t* format,
                                 va_list args);
WINPLAT_EXPORT int swprintf_s(char16_t* buffer, size_t sizeOfBuffer, const char16_t* format, ...);
WINPLAT_EXPORT int vswprintf_s(char16_t* buffer, size_t sizeOfBuffer, const char16_t* format, va_list args);
WINPLAT_EXPORT int _snprintf_s(char* buffer, size_t sizeOfBuffer, size_t count, const char* format, ...);
WINPLAT_EXPORT int _vsnprintf_s(char* buffer, size_t sizeOfBuffer, size_t count, const char* format, va_list args);
WINPLAT_EXPORT int sprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, ...);
WINPLAT_EXPORT int vsprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, va_list args);

// The length the output would have, without the terminator.
WINPLAT_EXPORT int _scwprintf(const char16_t* format, ...);
WINPLAT_EXPORT int _vscwprintf(const char16_t* format, va_list args);
WINPLAT_EXPORT int _scprintf(const char* format, ...);
WINPLAT_EXPORT int _vscprintf(const char* format, va_list args);

// Array forms that take the buffer size from the array.
template <size_t N>
int swprintf_s(char16_t (&buffer)[N], const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vswprintf_s(buffer, N, format, args);
  va_end(args);
  return r;
}
template <size_t N>
int _snwprintf_s(char16_t (&buffer)[N], size_t count, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnwprintf_s(buffer, N, count, format, args);
  va_end(args);
  return r;
}
template <size_t N>
int sprintf_s(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = vsprintf_s(buffer, N, format, args);
  va_end(args);
  return r;
}
template <size_t N>
int _snprintf_s(char (&buffer)[N], size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int r = _vsnprintf_s(buffer, N, count, format, args);
  va_end(args);
  return r;
}
