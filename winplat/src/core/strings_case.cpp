#include "base/api_edge.h"
#include "core/strings_case.h"

#include <array>
#include <cstdint>

#include "base/utf16.h"

namespace winplat::strings {
namespace {

// The inverse of fold_upper, built once. fold_upper maps no two characters to the same letter
// (it keeps the final sigma and the dotless i as they are), so the inverse is unambiguous.
struct LowerTable {
  std::array<char16_t, 0x10000> map{};
  LowerTable() {
    for (uint32_t c = 0; c < 0x10000; ++c) map[c] = static_cast<char16_t>(c);
    for (uint32_t c = 0x10000; c-- > 0;) {
      char16_t upper = fold_upper(static_cast<char16_t>(c));
      if (upper != c) map[upper] = static_cast<char16_t>(c);
    }
  }
};

const LowerTable& lower_table() {
  static const auto* t = new LowerTable;
  return *t;
}

bool in(char16_t c, char16_t lo, char16_t hi) { return c >= lo && c <= hi; }

}  // namespace

char16_t fold_lower(char16_t c) { return lower_table().map[c]; }
char16_t fold_compare(char16_t c) { return fold_lower(fold_upper(c)); }

bool is_combining(char16_t c) {
  return in(c, 0x0300, 0x036F) || in(c, 0x1AB0, 0x1AFF) || in(c, 0x1DC0, 0x1DFF) || in(c, 0x20D0, 0x20FF) ||
         in(c, 0xFE20, 0xFE2F) || in(c, 0x3099, 0x309A);
}

}  // namespace winplat::strings

namespace {

using winplat::strings::fold_lower;

// CharUpperW/CharLowerW take either a string or, with a zero high-order word, one character.
bool is_single_char(const void* p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

template <char16_t (*Map)(char16_t)>
LPWSTR map_string(LPWSTR s) {
  if (is_single_char(s)) {
    auto c = static_cast<char16_t>(reinterpret_cast<uintptr_t>(s));
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(Map(c)));
  }
  for (WCHAR* p = s; *p; ++p) *p = Map(*p);
  return s;
}

template <char16_t (*Map)(char16_t)>
DWORD map_buffer(LPWSTR s, DWORD n) {
  if (!s) return 0;
  for (DWORD i = 0; i < n; ++i) s[i] = Map(s[i]);
  return n;
}

char16_t upper(char16_t c) { return winplat::fold_upper(c); }
char16_t lower(char16_t c) { return fold_lower(c); }

}  // namespace

WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz) {
  return winplat::edge::always("CharUpperW", {}, [&]() -> LPWSTR { return map_string<upper>(lpsz); });
}
WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz) {
  return winplat::edge::always("CharLowerW", {}, [&]() -> LPWSTR { return map_string<lower>(lpsz); });
}
WINBASEAPI DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength) {
  return winplat::edge::always("CharUpperBuffW", {}, [&]() -> DWORD { return map_buffer<upper>(lpsz, cchLength); });
}
WINBASEAPI DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength) {
  return winplat::edge::always("CharLowerBuffW", {}, [&]() -> DWORD { return map_buffer<lower>(lpsz, cchLength); });
}

WINBASEAPI LPWSTR WINAPI CharNextW(LPCWSTR lpsz) {
  return winplat::edge::always("CharNextW", {}, [&]() -> LPWSTR {
  if (!lpsz) return nullptr;
  const WCHAR* p = lpsz;
  if (*p) ++p;
  while (*p && winplat::strings::is_combining(*p)) ++p;
  return const_cast<LPWSTR>(p);
  });
}

WINBASEAPI LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent) {
  return winplat::edge::always("CharPrevW", {}, [&]() -> LPWSTR {
  if (!lpszStart || !lpszCurrent || lpszCurrent <= lpszStart) return const_cast<LPWSTR>(lpszStart);
  const WCHAR* p = lpszCurrent - 1;
  while (p > lpszStart && winplat::strings::is_combining(*p)) --p;
  return const_cast<LPWSTR>(p);
  });
}
