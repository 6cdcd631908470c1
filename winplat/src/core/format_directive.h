// One conversion directive, %[flags][width][.precision][size]type, and its parser.
#pragma once
#include "core/format_engine.h"

namespace winplat::format {

enum class Size {
  kDefault,
  kChar,        // hh
  kShort,       // h: 16-bit integers, narrow characters and strings
  kLong,        // l, w: 32-bit integers (Windows long), wide characters and strings
  kLongLong,    // ll, I64, j
  kInt32,       // I32
  kPointer,     // I, z, t
  kLongDouble,  // L
};

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // none
  bool width_from_args = false;
  bool precision_from_args = false;
  Size size = Size::kDefault;
  char type = 0;
};

template <class Char>
struct Parsed {
  const Char* end;  // just past the directive, or past the character that made it invalid
  bool valid;
};

// p points just after the '%'.
template <class Char>
Parsed<Char> parse_spec(const Char* p, Dialect dialect, Spec& spec);

extern template Parsed<char> parse_spec<char>(const char*, Dialect, Spec&);
extern template Parsed<char16_t> parse_spec<char16_t>(const char16_t*, Dialect, Spec&);

}  // namespace winplat::format
