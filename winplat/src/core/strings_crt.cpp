// The C run-time's wide string functions for char16_t text.
#include <windows.h>

#include <cerrno>

#include "base/utf16.h"
#include "core/strings_case.h"

using winplat::strings::fold_compare;

size_t wcslen(const char16_t* s) {
  const char16_t* p = s;
  while (*p) ++p;
  return static_cast<size_t>(p - s);
}

size_t wcsnlen(const char16_t* s, size_t maxlen) {
  size_t n = 0;
  while (n < maxlen && s[n]) ++n;
  return n;
}

char16_t* wcscpy(char16_t* dest, const char16_t* src) {
  char16_t* d = dest;
  while ((*d++ = *src++) != 0) {
  }
  return dest;
}

// Pads with NULs up to count; does not terminate when src has count or more characters.
char16_t* wcsncpy(char16_t* dest, const char16_t* src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i]; ++i) dest[i] = src[i];
  for (; i < count; ++i) dest[i] = 0;
  return dest;
}

char16_t* wcscat(char16_t* dest, const char16_t* src) {
  wcscpy(dest + wcslen(dest), src);
  return dest;
}

// Appends at most count characters and always terminates.
char16_t* wcsncat(char16_t* dest, const char16_t* src, size_t count) {
  char16_t* d = dest + wcslen(dest);
  for (size_t i = 0; i < count && src[i]; ++i) *d++ = src[i];
  *d = 0;
  return dest;
}

int wcscmp(const char16_t* a, const char16_t* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }

int wcsncmp(const char16_t* a, const char16_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (!a[i]) return 0;
  }
  return 0;
}

// The CRT compares the lower-case forms, so '_' sorts before letters here, unlike lstrcmpi.
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count) {
  if (!a || !b) {
    errno = EINVAL;
    return _NLSCMPERROR;
  }
  for (size_t i = 0; i < count; ++i) {
    int x = fold_compare(a[i]), y = fold_compare(b[i]);
    if (x != y) return x - y;
    if (!x) return 0;
  }
  return 0;
}

int _wcsicmp(const char16_t* a, const char16_t* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }

const char16_t* wcschr(const char16_t* s, char16_t c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}

const char16_t* wcsrchr(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}

const char16_t* wcsstr(const char16_t* s, const char16_t* sub) {
  size_t n = wcslen(sub);
  for (; *s; ++s)
    if (wcsncmp(s, sub, n) == 0) return s;
  return n == 0 ? s : nullptr;
}

const char16_t* wcspbrk(const char16_t* s, const char16_t* set) {
  for (; *s; ++s)
    if (wcschr(set, *s)) return s;
  return nullptr;
}

size_t wcsspn(const char16_t* s, const char16_t* set) {
  size_t n = 0;
  while (s[n] && wcschr(set, s[n])) ++n;
  return n;
}

size_t wcscspn(const char16_t* s, const char16_t* set) {
  size_t n = 0;
  while (s[n] && !wcschr(set, s[n])) ++n;
  return n;
}

char16_t towupper(char16_t c) { return winplat::fold_upper(c); }
char16_t towlower(char16_t c) { return winplat::strings::fold_lower(c); }
