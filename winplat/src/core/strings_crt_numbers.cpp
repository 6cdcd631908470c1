// Wide-string number conversions of the CRT, with Windows type widths (long is 32 bits).
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace {

struct Parsed {
  uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;  // beyond 64 bits
  const char16_t* end = nullptr;
};

bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int digit_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

bool hex_prefix(const char16_t* p) { return p[0] == u'0' && (p[1] == u'x' || p[1] == u'X'); }

// Base 0 picks 16 for "0x", 8 for a leading 0, else 10. Without digits, end is the input itself.
Parsed parse(const char16_t* s, int base) {
  Parsed r;
  r.end = s;
  if (!s || base < 0 || base == 1 || base > 36) {
    errno = EINVAL;
    return r;
  }
  const char16_t* p = s;
  while (is_space(*p)) ++p;
  if (*p == u'+' || *p == u'-') r.negative = *p++ == u'-';
  const char16_t* digits = p;
  if ((base == 0 || base == 16) && hex_prefix(p) && digit_value(p[2]) < 16) {
    base = 16;
    digits = p + 2;
  } else if (base == 0) {
    base = *p == u'0' ? 8 : 10;
  }
  const char16_t* q = digits;
  for (int d; (d = digit_value(*q)) < base; ++q) {
    if (r.magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) r.overflow = true;
    r.magnitude = r.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (q != digits) r.end = q;
  return r;
}

template <class T>
void set_end(const Parsed& p, T** end) {
  if (end) *end = const_cast<T*>(p.end);
}

template <class Signed>
Signed to_signed(const char16_t* s, char16_t** end, int base) {
  Parsed p = parse(s, base);
  set_end(p, end);
  using Limits = std::numeric_limits<Signed>;
  auto max_magnitude = static_cast<uint64_t>(Limits::max()) + (p.negative ? 1 : 0);
  if (p.overflow || p.magnitude > max_magnitude) {
    errno = ERANGE;
    return p.negative ? Limits::min() : Limits::max();
  }
  return p.negative ? static_cast<Signed>(0 - p.magnitude) : static_cast<Signed>(p.magnitude);
}

// A minus sign negates the unsigned result, as strtoul does.
template <class Unsigned>
Unsigned to_unsigned(const char16_t* s, char16_t** end, int base) {
  Parsed p = parse(s, base);
  set_end(p, end);
  if (p.overflow || p.magnitude > std::numeric_limits<Unsigned>::max()) {
    errno = ERANGE;
    return std::numeric_limits<Unsigned>::max();
  }
  auto v = static_cast<Unsigned>(p.magnitude);
  return p.negative ? static_cast<Unsigned>(0 - v) : v;
}

errno_t fail(errno_t code) {
  errno = code;
  return code;
}

// Digits are lower case; a minus sign only in radix 10, other radixes show the two's complement.
errno_t to_text(uint64_t magnitude, bool negative, char16_t* buffer, size_t size, int radix) {
  if (!buffer || size == 0) return fail(EINVAL);
  buffer[0] = 0;
  if (radix < 2 || radix > 36) return fail(EINVAL);
  char16_t digits[64];
  size_t n = 0;
  do {
    auto d = static_cast<int>(magnitude % static_cast<uint64_t>(radix));
    digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
    magnitude /= static_cast<uint64_t>(radix);
  } while (magnitude);
  size_t need = n + (negative ? 1 : 0) + 1;
  if (need > size) return fail(ERANGE);
  char16_t* out = buffer;
  if (negative) *out++ = u'-';
  while (n) *out++ = digits[--n];
  *out = 0;
  return 0;
}

}  // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base) { return to_signed<LONG>(s, end, base); }
ULONG wcstoul(const char16_t* s, char16_t** end, int base) { return to_unsigned<ULONG>(s, end, base); }
int64_t _wcstoi64(const char16_t* s, char16_t** end, int base) { return to_signed<int64_t>(s, end, base); }
uint64_t _wcstoui64(const char16_t* s, char16_t** end, int base) { return to_unsigned<uint64_t>(s, end, base); }
int _wtoi(const char16_t* s) { return to_signed<int>(s, nullptr, 10); }
LONG _wtol(const char16_t* s) { return to_signed<LONG>(s, nullptr, 10); }
int64_t _wtoi64(const char16_t* s) { return to_signed<int64_t>(s, nullptr, 10); }

errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix) {
  bool negative = value < 0 && radix == 10;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint32_t>(value);
  return to_text(magnitude, negative, buffer, size, radix);
}
errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix) {
  return to_text(value, false, buffer, size, radix);
}
errno_t _i64tow_s(int64_t value, char16_t* buffer, size_t size, int radix) {
  bool negative = value < 0 && radix == 10;
  auto bits = static_cast<uint64_t>(value);
  return to_text(negative ? 0 - bits : bits, negative, buffer, size, radix);
}
errno_t _ui64tow_s(uint64_t value, char16_t* buffer, size_t size, int radix) {
  return to_text(value, false, buffer, size, radix);
}
