#include <climits>
#include <string_view>

#include "driver/common/string_helpers.h"

namespace {

template <class C>
int Length(const C* s) {
  if (!s) return 0;
  int n = 0;
  while (s[n]) ++n;
  return n;
}

template <class C>
void CopyPadded(C* dst, const C* src, int n) {
  int i = 0;
  for (; src && i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
}

template <class C>
void CopyBounded(C* dst, const C* src, int n) {
  if (!dst || n <= 0) return;
  dst[n - 1] = 0;
  CopyPadded(dst, src, n - 1);
}

template <class C>
bool IsSpace(C c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class C>
int ParseDecimal(const C* s) {
  if (!s) return 0;
  while (IsSpace(*s)) ++s;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  // Accumulated as a negative number so that INT_MIN itself is reachable.
  long long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 - (*s - '0');
    if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
  }
  if (negative) return static_cast<int>(value);
  return value < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
}

}  // namespace

LPWSTR AppendString(LPWSTR dst, int dstChars, LPCWSTR src) {
  if (!dst || dstChars <= 0) return dst;
  int used = 0;
  while (used < dstChars && dst[used]) ++used;
  if (used == dstChars) {  // not terminated inside its buffer: terminate, append nothing
    dst[dstChars - 1] = 0;
    return dst;
  }
  CopyString(dst + used, dstChars - used, src);
  return dst;
}

LPWSTR CopyString(LPWSTR dst, int dstChars, LPCWSTR src) {
  if (!dst || dstChars <= 0) return dst;
  int i = 0;
  for (; src && i < dstChars - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

int CompareNoCase(LPCWSTR a, LPCWSTR b) { return lstrcmpiW(a ? a : u"", b ? b : u""); }

int EqualNoCase(LPCWSTR a, LPCWSTR b) { return CompareNoCase(a, b) == 0; }

int CompareChars(LPCWSTR a, LPCWSTR b, int n) {
  std::u16string_view x(a ? a : u""), y(b ? b : u"");
  if (n <= 0) return 0;
  return x.substr(0, static_cast<size_t>(n)).compare(y.substr(0, static_cast<size_t>(n)));
}

int EqualChars(LPCWSTR a, LPCWSTR b, int n) { return CompareChars(a, b, n) == 0; }

int NarrowLength(LPCSTR s) { return Length(s); }

int WideLength(LPCWSTR s) { return Length(s); }

void CopyNNarrow(LPSTR dst, LPCSTR src, int n) {
  if (dst) CopyPadded(dst, src, n);
}

void CopyNWide(LPWSTR dst, LPCWSTR src, int n) {
  if (dst) CopyPadded(dst, src, n);
}

void BoundedCopyNarrow(LPSTR dst, LPCSTR src, int n) { CopyBounded(dst, src, n); }

void BoundedCopyWide(LPWSTR dst, LPCWSTR src, int n) { CopyBounded(dst, src, n); }

int BeginsWithDoubleBackslash(LPCWSTR s) { return s && s[0] == u'\\' && s[1] == u'\\'; }

LPCSTR FindCharNarrow(LPCSTR s, CHAR c) {
  for (; s && *s; ++s)
    if (*s == c) return s;
  return nullptr;
}

LPCWSTR FindCharWide(LPCWSTR s, WCHAR c) {
  for (; s && *s; ++s)
    if (*s == c) return s;
  return nullptr;
}

LPCWSTR FindLastBackslash(LPCWSTR s) {
  LPCWSTR last = nullptr;
  for (; s && *s; ++s)
    if (*s == u'\\') last = s;
  return last;
}

LPWSTR CopyPrinterNamePart(LPWSTR out, LPCWSTR name, int mode) {
  if (!name || !out) return nullptr;
  int n = 0;
  while (n < kPrinterNameChars - 1 && name[n] && name[n] != u',') ++n;
  std::u16string_view part(name, static_cast<size_t>(n));
  if (mode == kNameAfterServer) {
    size_t slash = part.rfind(u'\\');
    if (slash != std::u16string_view::npos) part.remove_prefix(slash + 1);
  }
  part.copy(out, part.size());
  out[part.size()] = 0;
  return out;
}

int CleanFileName(LPWSTR name) {
  constexpr std::u16string_view kReserved = u"\"*,/:<>?|";
  for (int i = 0; name && name[i]; ++i) {
    if (name[i] == u':' && i == 1) continue;  // drive letter
    if (kReserved.find(name[i]) != std::u16string_view::npos) name[i] = u'_';
  }
  return 1;
}

int ParseDecimalNarrow(LPCSTR s) { return ParseDecimal(s); }

int ParseDecimalWide(LPCWSTR s) { return ParseDecimal(s); }
