#include "core/format_directive.h"

#include <climits>
#include <cstring>

namespace winplat::format {
namespace {

struct Flag {
  char c;
  bool Spec::*member;
};
constexpr Flag kFlags[] = {
    {'-', &Spec::left}, {'+', &Spec::plus}, {' ', &Spec::space}, {'#', &Spec::alternate}, {'0', &Spec::zero},
};

struct SizePrefix {
  const char* text;
  Size size;
  bool crt_only;
};
// Longest first, so "I64" wins over "I" and "ll" over "l".
constexpr SizePrefix kSizes[] = {
    {"I64", Size::kLongLong, false}, {"I32", Size::kInt32, false}, {"ll", Size::kLongLong, false},
    {"hh", Size::kChar, true},       {"I", Size::kPointer, false}, {"h", Size::kShort, false},
    {"l", Size::kLong, false},       {"w", Size::kLong, false},    {"z", Size::kPointer, true},
    {"t", Size::kPointer, true},     {"j", Size::kLongLong, true}, {"L", Size::kLongDouble, true},
};

constexpr const char* kWsprintfTypes = "cCdiuxXpsS";
constexpr const char* kCrtTypes = "cCdiouxXpsSeEfFgGaA";

template <class Char>
const Char* parse_flags(const Char* p, Spec& spec) {
  for (;; ++p) {
    const Flag* hit = nullptr;
    for (const auto& f : kFlags)
      if (*p == static_cast<Char>(f.c)) hit = &f;
    if (!hit) return p;
    spec.*(hit->member) = true;
  }
}

template <class Char>
bool is_digit(Char c) {
  return c >= '0' && c <= '9';
}

// Saturates at INT_MAX: a field that wide only ever fills the buffer.
template <class Char>
const Char* parse_number(const Char* p, int& out) {
  long long v = 0;
  for (; is_digit(*p); ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) v = INT_MAX;
  }
  out = static_cast<int>(v);
  return p;
}

template <class Char>
bool starts_with(const Char* p, const char* text) {
  for (; *text; ++p, ++text)
    if (*p != static_cast<Char>(*text)) return false;
  return true;
}

template <class Char>
const Char* parse_size(const Char* p, bool crt, Spec& spec) {
  for (const auto& s : kSizes) {
    if ((crt || !s.crt_only) && starts_with(p, s.text)) {
      spec.size = s.size;
      return p + std::strlen(s.text);
    }
  }
  return p;
}

bool known_type(char16_t c, bool crt) {
  return c != 0 && c < 0x80 && std::strchr(crt ? kCrtTypes : kWsprintfTypes, static_cast<char>(c)) != nullptr;
}

}  // namespace

template <class Char>
Parsed<Char> parse_spec(const Char* p, Dialect dialect, Spec& spec) {
  const bool crt = dialect == Dialect::kCrt;
  auto invalid = [](const Char* at) { return Parsed<Char>{*at ? at + 1 : at, false}; };
  p = parse_flags(p, spec);
  if (*p == '*') {
    if (!crt) return invalid(p);
    spec.width_from_args = true;
    ++p;
  } else {
    p = parse_number(p, spec.width);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      if (!crt) return invalid(p);
      spec.precision_from_args = true;
      ++p;
    } else {
      p = parse_number(p, spec.precision);
    }
  }
  p = parse_size(p, crt, spec);
  auto type = static_cast<char16_t>(*p);
  if (!known_type(type, crt)) return invalid(p);
  spec.type = static_cast<char>(type);
  return {p + 1, true};
}

template Parsed<char> parse_spec<char>(const char*, Dialect, Spec&);
template Parsed<char16_t> parse_spec<char16_t>(const char16_t*, Dialect, Spec&);

}  // namespace winplat::format
