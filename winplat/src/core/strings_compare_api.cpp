// CompareString, CompareStringOrdinal and lstrcmp/lstrcmpi (which compare as CompareString does
// for the user's locale; NULL sorts before any string).
#include <windows.h>

#include <optional>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "core/strings_compare.h"

namespace strings = winplat::strings;

namespace {

constexpr DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | NORM_IGNORESYMBOLS | SORT_DIGITSASNUMBERS |
                                LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC | SORT_STRINGSORT |
                                NORM_IGNOREKANATYPE | NORM_IGNOREWIDTH | NORM_LINGUISTIC_CASING;

int result(int order) { return order < 0 ? CSTR_LESS_THAN : (order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL); }

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// A count of -1 means NUL-terminated; any other negative count is invalid.
template <class C>
std::optional<std::basic_string_view<C>> counted(const C* s, int count) {
  if (!s || count < -1) return std::nullopt;
  if (count == -1) return std::basic_string_view<C>(s);
  return std::basic_string_view<C>(s, static_cast<size_t>(count));
}

int compare_nullable(const WCHAR* a, const WCHAR* b, DWORD flags) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  int order = strings::compare_linguistic(winplat::wview(a), winplat::wview(b), flags);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compare_ansi(const char* a, const char* b, DWORD flags) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  auto wa = winplat::codepage::to_wide(a), wb = winplat::codepage::to_wide(b);
  return compare_nullable(wa.c_str(), wb.c_str(), flags);
}

}  // namespace

WINBASEAPI int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWCH lpString1, int cchCount1, LPCWCH lpString2,
                                     int cchCount2) {
  (void)Locale;
  return winplat::edge::call("CompareStringW", 0, [&] {
    auto a = counted(lpString1, cchCount1), b = counted(lpString2, cchCount2);
    if (!a || !b) return fail(ERROR_INVALID_PARAMETER);
    if (dwCmpFlags & ~kCompareFlags) return fail(ERROR_INVALID_FLAGS);
    return result(strings::compare_linguistic(*a, *b, dwCmpFlags));
  });
}

WINBASEAPI int WINAPI CompareStringA(LCID Locale, DWORD dwCmpFlags, LPCCH lpString1, int cchCount1, LPCCH lpString2,
                                     int cchCount2) {
  return winplat::edge::call("CompareStringA", 0, [&] {
    auto a = counted(lpString1, cchCount1), b = counted(lpString2, cchCount2);
    if (!a || !b) return fail(ERROR_INVALID_PARAMETER);
    auto wa = winplat::codepage::to_wide(*a), wb = winplat::codepage::to_wide(*b);
    return CompareStringW(Locale, dwCmpFlags, wa.data(), static_cast<int>(wa.size()), wb.data(),
                          static_cast<int>(wb.size()));
  });
}

WINBASEAPI int WINAPI CompareStringOrdinal(LPCWCH lpString1, int cchCount1, LPCWCH lpString2, int cchCount2,
                                           BOOL bIgnoreCase) {
  return winplat::edge::call("CompareStringOrdinal", 0, [&]() -> int {
  auto a = counted(lpString1, cchCount1), b = counted(lpString2, cchCount2);
  if (!a || !b) return fail(ERROR_INVALID_PARAMETER);
  return result(strings::compare_ordinal(*a, *b, bIgnoreCase != FALSE));
  });
}

WINBASEAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return winplat::edge::call("lstrcmpW", 0, [&] { return compare_nullable(lpString1, lpString2, 0); });
}
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) {
  return winplat::edge::call("lstrcmpiW", 0, [&] { return compare_nullable(lpString1, lpString2, NORM_IGNORECASE); });
}
WINBASEAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
  return winplat::edge::call("lstrcmpA", 0, [&] { return compare_ansi(lpString1, lpString2, 0); });
}
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
  return winplat::edge::call("lstrcmpiA", 0, [&] { return compare_ansi(lpString1, lpString2, NORM_IGNORECASE); });
}
