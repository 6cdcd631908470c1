#include "core/strings_compare.h"

#include <vector>

#include "base/utf16.h"
#include "core/strings_case.h"

namespace winplat::strings {
namespace {

enum class Kind { kSkip, kLate, kSymbol, kDigit, kLetter };

bool in(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }

// Width and kana-type folding happen before anything else.
char16_t normalise(char16_t c, DWORD flags) {
  if ((flags & NORM_IGNOREWIDTH) && in(c, 0xFF01, 0xFF5E)) return static_cast<char16_t>(c - 0xFEE0);
  if ((flags & NORM_IGNOREWIDTH) && c == 0x3000) return u' ';
  if ((flags & NORM_IGNOREKANATYPE) && in(c, 0x30A1, 0x30F6)) return static_cast<char16_t>(c - 0x60);
  return c;
}

bool is_digit(char16_t c) { return in(c, u'0', u'9') || in(c, 0xFF10, 0xFF19); }

bool is_symbol(char16_t c) {
  if (c < 0x80) return !in(c, u'a', u'z') && !in(c, u'A', u'Z') && !is_digit(c);
  return in(c, 0x80, 0xBF) || c == 0xD7 || c == 0xF7 || in(c, 0x2000, 0x2BFF) || in(c, 0x3000, 0x303F) ||
         in(c, 0xFF01, 0xFF0F) || in(c, 0xFF1A, 0xFF20) || in(c, 0xFF3B, 0xFF40) || in(c, 0xFF5B, 0xFF65);
}

Kind kind(char16_t c, DWORD flags) {
  if (c == 0) return Kind::kSkip;
  if ((flags & NORM_IGNORENONSPACE) && is_combining(c)) return Kind::kSkip;
  if (!(flags & SORT_STRINGSORT) && (c == u'-' || c == u'\'')) {
    return (flags & NORM_IGNORESYMBOLS) ? Kind::kSkip : Kind::kLate;
  }
  if (is_digit(c)) return Kind::kDigit;
  if (is_symbol(c)) return (flags & NORM_IGNORESYMBOLS) ? Kind::kSkip : Kind::kSymbol;
  return Kind::kLetter;
}

struct Unit {
  Kind kind;
  char16_t primary;  // case-free form
  bool upper;
  size_t position;  // in the original string, for the late characters
};

std::vector<Unit> units(std::u16string_view s, DWORD flags) {
  std::vector<Unit> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = normalise(s[i], flags);
    Kind k = kind(c, flags);
    if (k == Kind::kSkip) continue;
    char16_t folded = fold_upper(c);
    out.push_back({k, folded, folded == c && fold_lower(c) != c, i});
  }
  return out;
}

template <class Less>
int three_way(const std::vector<const Unit*>& a, const std::vector<const Unit*>& b, Less less) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (less(*a[i], *b[i])) return -1;
    if (less(*b[i], *a[i])) return 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<const Unit*> pick(const std::vector<Unit>& all, bool late) {
  std::vector<const Unit*> out;
  for (const auto& u : all)
    if ((u.kind == Kind::kLate) == late) out.push_back(&u);
  return out;
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int compare_linguistic(std::u16string_view a, std::u16string_view b, DWORD flags) {
  auto ua = units(a, flags), ub = units(b, flags);
  auto main_a = pick(ua, false), main_b = pick(ub, false);
  int r = three_way(main_a, main_b, [](const Unit& x, const Unit& y) {
    return x.kind != y.kind ? x.kind < y.kind : x.primary < y.primary;
  });
  if (r != 0) return r;
  bool ignore_case = flags & (NORM_IGNORECASE | LINGUISTIC_IGNORECASE);
  if (!ignore_case) {
    r = three_way(main_a, main_b, [](const Unit& x, const Unit& y) { return !x.upper && y.upper; });
    if (r != 0) return r;
  }
  return three_way(pick(ua, true), pick(ub, true), [](const Unit& x, const Unit& y) {
    return x.position != y.position ? x.position > y.position : x.primary < y.primary;
  });
}

int compare_ordinal(std::u16string_view a, std::u16string_view b, bool ignore_case) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t x = ignore_case ? fold_upper(a[i]) : a[i];
    char16_t y = ignore_case ? fold_upper(b[i]) : b[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

}  // namespace winplat::strings
