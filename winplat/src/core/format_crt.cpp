// The C run-time's bounded printf family, narrow and wide. Where the CRT would call its
// invalid-parameter handler, these set errno and return -1.
#include <windows.h>

#include <cerrno>
#include <climits>

#include "core/format_engine.h"

namespace format = winplat::format;

namespace {

int fail(int code) {
  errno = code;
  return -1;
}

int as_int(size_t n) { return n > INT_MAX ? -1 : static_cast<int>(n); }

template <class Char>
bool run(format::Sink<Char>& sink, const Char* fmt, va_list list) {
  if (format::format_list(sink, fmt, list, format::Dialect::kCrt)) return true;
  errno = ENOMEM;
  return false;
}

// _vsnwprintf: terminated only when the output is shorter than count.
template <class Char>
int legacy(Char* buffer, size_t count, const Char* fmt, va_list list) {
  if (!fmt || (!buffer && count != 0)) return fail(EINVAL);
  format::Sink<Char> sink(buffer, count);
  if (!run(sink, fmt, list)) return -1;
  size_t len = sink.count();
  if (!buffer) return as_int(len);
  if (len < count) buffer[len] = 0;
  return len <= count ? as_int(len) : -1;
}

// _vsnwprintf_s: cut at count (or at the buffer for _TRUNCATE) with -1; a count that lets the
// output overflow the buffer is a caller error.
template <class Char>
int secure(Char* buffer, size_t size, size_t count, const Char* fmt, va_list list) {
  if (!buffer || size == 0) return fail(EINVAL);
  buffer[0] = 0;
  if (!fmt) return fail(EINVAL);
  bool truncating = count == _TRUNCATE || count < size;
  size_t limit = count == _TRUNCATE || count >= size ? size - 1 : count;
  format::Sink<Char> sink(buffer, limit);
  if (!run(sink, fmt, list)) {
    buffer[0] = 0;
    return -1;
  }
  size_t len = sink.count();
  if (len > limit && !truncating) {
    buffer[0] = 0;
    return fail(ERANGE);
  }
  buffer[sink.stored()] = 0;
  return len > limit ? -1 : as_int(len);
}

template <class Char>
int count_only(const Char* fmt, va_list list) {
  if (!fmt) return fail(EINVAL);
  format::Sink<Char> sink(nullptr, 0);
  return run(sink, fmt, list) ? as_int(sink.count()) : -1;
}

}  // namespace

#define WINPLAT_VARIADIC(call, last) \
  va_list list;                      \
  va_start(list, last);              \
  int r = call;                      \
  va_end(list);                      \
  return r

int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args) {
  return legacy(buffer, count, format, args);
}
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args) {
  return legacy(buffer, count, format, args);
}
int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, ...) {
  WINPLAT_VARIADIC(legacy(buffer, count, format, list), format);
}
int _snprintf(char* buffer, size_t count, const char* format, ...) {
  WINPLAT_VARIADIC(legacy(buffer, count, format, list), format);
}

int _vsnwprintf_s(char16_t* buffer, size_t sizeOfBuffer, size_t count, const char16_t* format, va_list args) {
  return secure(buffer, sizeOfBuffer, count, format, args);
}
int _vsnprintf_s(char* buffer, size_t sizeOfBuffer, size_t count, const char* format, va_list args) {
  return secure(buffer, sizeOfBuffer, count, format, args);
}
int _snwprintf_s(char16_t* buffer, size_t sizeOfBuffer, size_t count, const char16_t* format, ...) {
  WINPLAT_VARIADIC(secure(buffer, sizeOfBuffer, count, format, list), format);
}
int _snprintf_s(char* buffer, size_t sizeOfBuffer, size_t count, const char* format, ...) {
  WINPLAT_VARIADIC(secure(buffer, sizeOfBuffer, count, format, list), format);
}

// swprintf_s never truncates: the whole output fits or the call fails.
int vswprintf_s(char16_t* buffer, size_t sizeOfBuffer, const char16_t* format, va_list args) {
  return secure(buffer, sizeOfBuffer, sizeOfBuffer, format, args);
}
int vsprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, va_list args) {
  return secure(buffer, sizeOfBuffer, sizeOfBuffer, format, args);
}
int swprintf_s(char16_t* buffer, size_t sizeOfBuffer, const char16_t* format, ...) {
  WINPLAT_VARIADIC(secure(buffer, sizeOfBuffer, sizeOfBuffer, format, list), format);
}
int sprintf_s(char* buffer, size_t sizeOfBuffer, const char* format, ...) {
  WINPLAT_VARIADIC(secure(buffer, sizeOfBuffer, sizeOfBuffer, format, list), format);
}

int _vscwprintf(const char16_t* format, va_list args) { return count_only(format, args); }
int _vscprintf(const char* format, va_list args) { return count_only(format, args); }
int _scwprintf(const char16_t* format, ...) { WINPLAT_VARIADIC(count_only(format, list), format); }
int _scprintf(const char* format, ...) { WINPLAT_VARIADIC(count_only(format, list), format); }
