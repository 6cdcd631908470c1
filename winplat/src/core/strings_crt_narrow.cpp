// Case-insensitive narrow comparisons of the CRT: ASCII letters only, compared in lower case.
#include <windows.h>

#include <cerrno>

namespace {

int lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

int _strnicmp(const char* a, const char* b, size_t count) {
  if (!a || !b) {
    errno = EINVAL;
    return _NLSCMPERROR;
  }
  for (size_t i = 0; i < count; ++i) {
    int x = lower(static_cast<unsigned char>(a[i])), y = lower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
    if (!x) return 0;
  }
  return 0;
}

int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }
