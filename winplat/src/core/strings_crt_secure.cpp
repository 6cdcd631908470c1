// The CRT's bounded string functions (wide and narrow share one template each). Where the CRT
// would call its invalid-parameter handler, these set errno and return the code instead.
#include <windows.h>

#include <cerrno>

#include "base/utf16.h"
#include "core/strings_case.h"

namespace {

errno_t fail(errno_t code) {
  errno = code;
  return code;
}

template <class C>
errno_t copy_s(C* dest, size_t size, const C* src) {
  if (!dest || size == 0) return fail(EINVAL);
  if (!src) {
    dest[0] = 0;
    return fail(EINVAL);
  }
  for (size_t i = 0; i < size; ++i)
    if ((dest[i] = src[i]) == 0) return 0;
  dest[0] = 0;
  return fail(ERANGE);
}

// count == _TRUNCATE copies what fits and reports STRUNCATE.
template <class C>
errno_t copy_n_s(C* dest, size_t size, const C* src, size_t count) {
  if (!dest && size == 0 && count == 0) return 0;
  if (!dest || size == 0) return fail(EINVAL);
  if (count == 0) {
    dest[0] = 0;
    return 0;
  }
  if (!src) {
    dest[0] = 0;
    return fail(EINVAL);
  }
  size_t n = 0;
  while (n < count && n < size && src[n]) ++n;
  if (n < size) {
    for (size_t i = 0; i < n; ++i) dest[i] = src[i];
    dest[n] = 0;
    return 0;
  }
  if (count == _TRUNCATE) {
    for (size_t i = 0; i + 1 < size; ++i) dest[i] = src[i];
    dest[size - 1] = 0;
    return STRUNCATE;
  }
  dest[0] = 0;
  return fail(ERANGE);
}

template <class C>
errno_t cat_s(C* dest, size_t size, const C* src) {
  if (!dest || size == 0) return fail(EINVAL);
  if (!src) {
    dest[0] = 0;
    return fail(EINVAL);
  }
  size_t d = 0;
  while (d < size && dest[d]) ++d;
  if (d == size) {  // dest was not terminated within its size
    dest[0] = 0;
    return fail(EINVAL);
  }
  errno_t r = copy_s(dest + d, size - d, src);
  if (r != 0) dest[0] = 0;
  return r;
}

template <char16_t (*Map)(char16_t)>
errno_t map_s(char16_t* str, size_t size) {
  if (!str || size == 0) return fail(EINVAL);
  size_t n = wcsnlen(str, size);
  if (n == size) {
    str[0] = 0;
    return fail(EINVAL);
  }
  for (size_t i = 0; i < n; ++i) str[i] = Map(str[i]);
  return 0;
}

char16_t upper(char16_t c) { return winplat::fold_upper(c); }
char16_t lower(char16_t c) { return winplat::strings::fold_lower(c); }

}  // namespace

errno_t _wcsupr_s(char16_t* str, size_t size) { return map_s<upper>(str, size); }
errno_t _wcslwr_s(char16_t* str, size_t size) { return map_s<lower>(str, size); }
errno_t wcscpy_s(char16_t* dest, size_t size, const char16_t* src) { return copy_s(dest, size, src); }
errno_t wcsncpy_s(char16_t* dest, size_t size, const char16_t* src, size_t count) {
  return copy_n_s(dest, size, src, count);
}
errno_t wcscat_s(char16_t* dest, size_t size, const char16_t* src) { return cat_s(dest, size, src); }

errno_t strcpy_s(char* dest, size_t size, const char* src) { return copy_s(dest, size, src); }
errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count) { return copy_n_s(dest, size, src, count); }
errno_t strcat_s(char* dest, size_t size, const char* src) { return cat_s(dest, size, src); }
