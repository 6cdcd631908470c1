#include "core/format_engine.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/codepage_text.h"
#include "core/format_directive.h"

namespace winplat::format {
namespace {

template <class Char>
constexpr bool kWideOutput = std::is_same_v<Char, char16_t>;

template <class Char>
void put_ascii(Sink<Char>& out, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.put(static_cast<Char>(static_cast<unsigned char>(s[i])));
}

template <class Char>
void put_units(Sink<Char>& out, const Char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.put(s[i]);
}

// Pads a field of `length` units to the width, on the left unless '-' was given.
template <class Char, class Body>
void field(Sink<Char>& out, const Spec& spec, size_t length, Char pad, Body&& body) {
  auto width = static_cast<size_t>(spec.width);
  size_t fill = width > length ? width - length : 0;
  if (!spec.left) out.fill(pad, fill);
  body();
  if (spec.left) out.fill(static_cast<Char>(' '), fill);
}

// Text fields pad with '0' too when asked, as the Windows formatters do.
template <class Char>
Char text_pad(const Spec& spec) {
  return static_cast<Char>(spec.zero && !spec.left ? '0' : ' ');
}

void resolve_arguments(Spec& spec, Args& args) {
  if (spec.width_from_args) {
    int w = va_arg(args.list, int);
    if (w < 0) {
      spec.left = true;
      w = w == INT_MIN ? INT_MAX : -w;
    }
    spec.width = w;
  }
  if (spec.precision_from_args) {
    int p = va_arg(args.list, int);
    spec.precision = p < 0 ? -1 : p;
  }
}

// ---- integers -------------------------------------------------------------------------------

struct Integer {
  uint64_t magnitude;
  bool negative;
};

// long is 32 bits on Windows, so %ld and %lx take 32-bit arguments.
int integer_bits(Size size) {
  switch (size) {
    case Size::kChar:
      return 8;
    case Size::kShort:
      return 16;
    case Size::kLongLong:
    case Size::kPointer:
      return 64;
    default:
      return 32;
  }
}

Integer read_signed(Args& args, Size size) {
  int64_t v;
  switch (integer_bits(size)) {
    case 8:
      v = static_cast<int8_t>(va_arg(args.list, int));
      break;
    case 16:
      v = static_cast<int16_t>(va_arg(args.list, int));
      break;
    case 64:
      v = va_arg(args.list, int64_t);
      break;
    default:
      v = va_arg(args.list, int);
      break;
  }
  auto bits = static_cast<uint64_t>(v);
  return {v < 0 ? 0 - bits : bits, v < 0};
}

Integer read_unsigned(Args& args, Size size) {
  switch (integer_bits(size)) {
    case 8:
      return {static_cast<uint8_t>(va_arg(args.list, unsigned)), false};
    case 16:
      return {static_cast<uint16_t>(va_arg(args.list, unsigned)), false};
    case 64:
      return {va_arg(args.list, uint64_t), false};
    default:
      return {va_arg(args.list, unsigned), false};
  }
}

struct IntegerType {
  char type;
  unsigned base;
  bool upper;
  bool is_signed;
};
constexpr IntegerType kIntegerTypes[] = {
    {'d', 10, false, true},  {'i', 10, false, true}, {'u', 10, false, false},
    {'x', 16, false, false}, {'X', 16, true, false}, {'o', 8, false, false},
};

template <class Char>
void put_integer(Sink<Char>& out, const Spec& spec, Integer v, const IntegerType& t) {
  char digits[24];
  size_t n = 0;
  const char* set = t.upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (uint64_t m = v.magnitude; m; m /= t.base) digits[n++] = set[m % t.base];
  size_t min_digits = spec.precision >= 0 ? static_cast<size_t>(spec.precision) : 1;
  size_t zeros = n < min_digits ? min_digits - n : 0;
  if (t.base == 8 && spec.alternate && zeros == 0) zeros = 1;  // "%#o" always starts with 0
  char prefix[2];
  size_t np = 0;
  if (t.is_signed && (v.negative || spec.plus || spec.space)) prefix[np++] = v.negative ? '-' : spec.plus ? '+' : ' ';
  if (t.base == 16 && spec.alternate && v.magnitude != 0) {
    prefix[np++] = '0';
    prefix[np++] = t.upper ? 'X' : 'x';
  }
  size_t length = np + zeros + n;
  auto width = static_cast<size_t>(spec.width);
  if (spec.zero && !spec.left && spec.precision < 0 && width > length) {
    zeros += width - length;
    length = width;
  }
  field(out, spec, length, static_cast<Char>(' '), [&] {
    put_ascii(out, prefix, np);
    out.fill(static_cast<Char>('0'), zeros);
    while (n) out.put(static_cast<Char>(digits[--n]));
  });
}

// Pointers print as all their hexadecimal digits, upper case, without a prefix.
template <class Char>
void put_pointer(Sink<Char>& out, Spec spec, Args& args) {
  auto bits = reinterpret_cast<uintptr_t>(va_arg(args.list, void*));
  if (spec.precision < 0) spec.precision = static_cast<int>(2 * sizeof(void*));
  put_integer(out, spec, Integer{bits, false}, IntegerType{'p', 16, true, false});
}

// ---- characters and strings -----------------------------------------------------------------

// %s/%c take the output's width, %S/%C the other one; h forces narrow and l/w wide.
template <class Char>
bool wide_argument(const Spec& spec) {
  if (spec.size == Size::kShort) return false;
  if (spec.size == Size::kLong) return true;
  bool upper = spec.type == 'S' || spec.type == 'C';
  return upper != kWideOutput<Char>;
}

template <class T>
size_t bounded_length(const T* s, int precision) {
  size_t n = 0;
  auto limit = precision < 0 ? SIZE_MAX : static_cast<size_t>(precision);
  while (n < limit && s[n]) ++n;
  return n;
}

// Wide text in ANSI bytes; a precision counts bytes and never splits a character.
std::string to_narrow(std::u16string_view s, int precision) {
  if (precision < 0) return winplat::codepage::to_narrow(s);
  return winplat::codepage::to_narrow(s.substr(0, winplat::codepage::fitting_units(s, static_cast<size_t>(precision))));
}

// ANSI text in UTF-16; a precision counts the resulting characters.
std::u16string to_wide(std::string_view s, int precision) {
  std::u16string out = winplat::codepage::to_wide(s);
  if (precision >= 0 && out.size() > static_cast<size_t>(precision)) out.resize(static_cast<size_t>(precision));
  return out;
}

// Text of the other width: narrow source for wide output, wide source for narrow output.
template <class Char>
std::basic_string<Char> convert(const void* source, size_t n, int precision) {
  if constexpr (kWideOutput<Char>) {
    return to_wide({static_cast<const char*>(source), n}, precision);
  } else {
    return to_narrow({static_cast<const char16_t*>(source), n}, precision);
  }
}

template <class Char>
void put_text(Sink<Char>& out, const Spec& spec, const Char* s, size_t n) {
  field(out, spec, n, text_pad<Char>(spec), [&] { put_units(out, s, n); });
}

template <class Char>
void put_string(Sink<Char>& out, const Spec& spec, Args& args) {
  static constexpr Char kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  const void* p = va_arg(args.list, const void*);
  bool wide = wide_argument<Char>(spec);
  if (!p || wide == kWideOutput<Char>) {
    const Char* s = p ? static_cast<const Char*>(p) : kNull;
    put_text(out, spec, s, bounded_length(s, spec.precision));
    return;
  }
  size_t n = wide ? bounded_length(static_cast<const char16_t*>(p), spec.precision)
                  : bounded_length(static_cast<const char*>(p), spec.precision);
  auto text = convert<Char>(p, n, spec.precision);
  put_text(out, spec, text.data(), text.size());
}

template <class Char>
void put_char(Sink<Char>& out, const Spec& spec, Args& args) {
  int value = va_arg(args.list, int);
  bool wide = wide_argument<Char>(spec);
  if (wide == kWideOutput<Char>) {
    Char c = static_cast<Char>(value);
    put_text(out, spec, &c, 1);
    return;
  }
  char narrow = static_cast<char>(value);
  char16_t wide_char = static_cast<char16_t>(value);
  auto text = convert<Char>(wide ? static_cast<const void*>(&wide_char) : &narrow, 1, -1);
  put_text(out, spec, text.data(), text.size());
}

// ---- floating point (C run-time dialect only) ------------------------------------------------

// The C library converts the single number; the directive is rebuilt from the parsed parts.
template <class Char>
void put_float(Sink<Char>& out, const Spec& spec, Args& args) {
  char fmt[16];
  size_t n = 0;
  fmt[n++] = '%';
  const std::pair<bool, char> flags[] = {
      {spec.left, '-'}, {spec.plus, '+'}, {spec.space, ' '}, {spec.alternate, '#'}, {spec.zero, '0'}};
  for (auto [on, c] : flags)
    if (on) fmt[n++] = c;
  fmt[n++] = '*';
  fmt[n++] = '.';
  fmt[n++] = '*';
  if (spec.size == Size::kLongDouble) fmt[n++] = 'L';
  fmt[n++] = spec.type;
  fmt[n] = 0;
  std::string text;
  auto render = [&](auto value) {
    int need = std::snprintf(nullptr, 0, fmt, spec.width, spec.precision, value);
    if (need <= 0) return;
    text.resize(static_cast<size_t>(need) + 1);
    std::snprintf(text.data(), text.size(), fmt, spec.width, spec.precision, value);
    text.resize(static_cast<size_t>(need));
  };
  if (spec.size == Size::kLongDouble) {
    render(va_arg(args.list, long double));
  } else {
    render(va_arg(args.list, double));
  }
  put_ascii(out, text.data(), text.size());
}

template <class Char>
void convert_one(Sink<Char>& out, Spec& spec, Args& args) {
  resolve_arguments(spec, args);
  for (const auto& t : kIntegerTypes) {
    if (spec.type == t.type) {
      put_integer(out, spec, t.is_signed ? read_signed(args, spec.size) : read_unsigned(args, spec.size), t);
      return;
    }
  }
  switch (spec.type) {
    case 'p':
      return put_pointer(out, spec, args);
    case 's':
    case 'S':
      return put_string(out, spec, args);
    case 'c':
    case 'C':
      return put_char(out, spec, args);
    default:
      return put_float(out, spec, args);  // the parser admits floats only in the CRT dialect
  }
}

}  // namespace

template <class Char>
void format(Sink<Char>& out, const Char* fmt, Args& args, Dialect dialect) {
  for (const Char* p = fmt; *p;) {
    if (*p != '%') {
      out.put(*p++);
      continue;
    }
    if (p[1] == '%') {
      out.put(*p);
      p += 2;
      continue;
    }
    Spec spec;
    Parsed<Char> parsed = parse_spec(p + 1, dialect, spec);
    if (parsed.valid) {
      convert_one(out, spec, args);
    } else {
      put_units(out, p, static_cast<size_t>(parsed.end - p));  // not understood: copied as written
    }
    p = parsed.end;
  }
}

template <class Char>
bool format_list(Sink<Char>& out, const Char* fmt, va_list list, Dialect dialect) noexcept {
  Args args;
  va_copy(args.list, list);
  bool ok = true;
  try {
    format(out, fmt, args, dialect);
  } catch (...) {
    ok = false;
  }
  va_end(args.list);
  return ok;
}

template void format<char>(Sink<char>&, const char*, Args&, Dialect);
template void format<char16_t>(Sink<char16_t>&, const char16_t*, Args&, Dialect);
template bool format_list<char>(Sink<char>&, const char*, va_list, Dialect) noexcept;
template bool format_list<char16_t>(Sink<char16_t>&, const char16_t*, va_list, Dialect) noexcept;

}  // namespace winplat::format
