// Strings: the lstr* and Char* functions, CompareString, and the C run-time's string functions
// for UTF-16 (char16_t) text.
#pragma once
// The C library's headers come first: <cwchar> and friends copy ::wcstol and the rest into std
// with using-declarations, which see only the overloads declared before them. Included later,
// they would make &std::wcstol (used inside <string>) ambiguous.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "winnt.h"

// ---- kernel32/user32 string functions ---------------------------------------------------------

WINBASEAPI int WINAPI lstrlenW(LPCWSTR lpString);
WINBASEAPI int WINAPI lstrlenA(LPCSTR lpString);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
WINBASEAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
WINBASEAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
WINBASEAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
WINBASEAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
WINBASEAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

// A pointer whose high-order word is zero stands for one character in its low word.
WINBASEAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
WINBASEAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
WINBASEAPI DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
WINBASEAPI DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
WINBASEAPI LPWSTR WINAPI CharNextW(LPCWSTR lpsz);
WINBASEAPI LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent);

// CompareString results and flags.
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3
#define NORM_IGNORECASE 0x00000001
#define NORM_IGNORENONSPACE 0x00000002
#define NORM_IGNORESYMBOLS 0x00000004
#define SORT_DIGITSASNUMBERS 0x00000008
#define LINGUISTIC_IGNORECASE 0x00000010
#define LINGUISTIC_IGNOREDIACRITIC 0x00000020
#define SORT_STRINGSORT 0x00001000
#define NORM_IGNOREKANATYPE 0x00010000
#define NORM_IGNOREWIDTH 0x00020000
#define NORM_LINGUISTIC_CASING 0x08000000
#define LOCALE_INVARIANT 0x007F

WINBASEAPI int WINAPI CompareStringW(LCID Locale, DWORD dwCmpFlags, LPCWCH lpString1, int cchCount1, LPCWCH lpString2,
                                     int cchCount2);
WINBASEAPI int WINAPI CompareStringA(LCID Locale, DWORD dwCmpFlags, LPCCH lpString1, int cchCount1, LPCCH lpString2,
                                     int cchCount2);
WINBASEAPI int WINAPI CompareStringOrdinal(LPCWCH lpString1, int cchCount1, LPCWCH lpString2, int cchCount2,
                                           BOOL bIgnoreCase);

// ---- C run-time string functions ----------------------------------------------------------------
// C++ overloads for char16_t: the C library declares the wchar_t functions under the same names.
// `long` is 32 bits on Windows, so the functions that return it here return LONG/ULONG.

typedef int errno_t;
#define _TRUNCATE ((size_t)-1)
#define STRUNCATE 80
#define _NLSCMPERROR 2147483647

WINPLAT_EXPORT size_t wcslen(const char16_t* s);
WINPLAT_EXPORT size_t wcsnlen(const char16_t* s, size_t maxlen);
WINPLAT_EXPORT char16_t* wcscpy(char16_t* dest, const char16_t* src);
WINPLAT_EXPORT char16_t* wcsncpy(char16_t* dest, const char16_t* src, size_t count);
WINPLAT_EXPORT char16_t* wcscat(char16_t* dest, const char16_t* src);
WINPLAT_EXPORT char16_t* wcsncat(char16_t* dest, const char16_t* src, size_t count);
WINPLAT_EXPORT int wcscmp(const char16_t* a, const char16_t* b);
WINPLAT_EXPORT int wcsncmp(const char16_t* a, const char16_t* b, size_t count);
WINPLAT_EXPORT int _wcsicmp(const char16_t* a, const char16_t* b);
WINPLAT_EXPORT int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count);
WINPLAT_EXPORT const char16_t* wcschr(const char16_t* s, char16_t c);
WINPLAT_EXPORT const char16_t* wcsrchr(const char16_t* s, char16_t c);
WINPLAT_EXPORT const char16_t* wcsstr(const char16_t* s, const char16_t* sub);
WINPLAT_EXPORT const char16_t* wcspbrk(const char16_t* s, const char16_t* set);
inline char16_t* wcschr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c));
}
inline char16_t* wcsrchr(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c));
}
inline char16_t* wcsstr(char16_t* s, const char16_t* sub) {
  return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), sub));
}
inline char16_t* wcspbrk(char16_t* s, const char16_t* set) {
  return const_cast<char16_t*>(wcspbrk(static_cast<const char16_t*>(s), set));
}
WINPLAT_EXPORT size_t wcsspn(const char16_t* s, const char16_t* set);
WINPLAT_EXPORT size_t wcscspn(const char16_t* s, const char16_t* set);
WINPLAT_EXPORT char16_t towupper(char16_t c);
WINPLAT_EXPORT char16_t towlower(char16_t c);

// The secure forms never write past the buffer: on failure the buffer becomes "" (when it has room)
// and the result is EINVAL, ERANGE or, for _TRUNCATE, STRUNCATE.
WINPLAT_EXPORT errno_t _wcsupr_s(char16_t* str, size_t size);
WINPLAT_EXPORT errno_t _wcslwr_s(char16_t* str, size_t size);
WINPLAT_EXPORT errno_t wcscpy_s(char16_t* dest, size_t size, const char16_t* src);
WINPLAT_EXPORT errno_t wcsncpy_s(char16_t* dest, size_t size, const char16_t* src, size_t count);
WINPLAT_EXPORT errno_t wcscat_s(char16_t* dest, size_t size, const char16_t* src);
template <size_t N>
errno_t _wcsupr_s(char16_t (&str)[N]) {
  return _wcsupr_s(str, N);
}
template <size_t N>
errno_t _wcslwr_s(char16_t (&str)[N]) {
  return _wcslwr_s(str, N);
}
template <size_t N>
errno_t wcscpy_s(char16_t (&dest)[N], const char16_t* src) {
  return wcscpy_s(dest, N, src);
}
template <size_t N>
errno_t wcsncpy_s(char16_t (&dest)[N], const char16_t* src, size_t count) {
  return wcsncpy_s(dest, N, src, count);
}
template <size_t N>
errno_t wcscat_s(char16_t (&dest)[N], const char16_t* src) {
  return wcscat_s(dest, N, src);
}

// Number conversions. Out-of-range values clamp to the type's limits with errno ERANGE.
WINPLAT_EXPORT int _wtoi(const char16_t* s);
WINPLAT_EXPORT LONG _wtol(const char16_t* s);
WINPLAT_EXPORT int64_t _wtoi64(const char16_t* s);
WINPLAT_EXPORT LONG wcstol(const char16_t* s, char16_t** end, int base);
WINPLAT_EXPORT ULONG wcstoul(const char16_t* s, char16_t** end, int base);
WINPLAT_EXPORT int64_t _wcstoi64(const char16_t* s, char16_t** end, int base);
WINPLAT_EXPORT uint64_t _wcstoui64(const char16_t* s, char16_t** end, int base);
WINPLAT_EXPORT errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix);
WINPLAT_EXPORT errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix);
WINPLAT_EXPORT errno_t _i64tow_s(int64_t value, char16_t* buffer, size_t size, int radix);
WINPLAT_EXPORT errno_t _ui64tow_s(uint64_t value, char16_t* buffer, size_t size, int radix);
template <size_t N>
errno_t _itow_s(int value, char16_t (&buffer)[N], int radix) {
  return _itow_s(value, buffer, N, radix);
}
template <size_t N>
errno_t _ultow_s(ULONG value, char16_t (&buffer)[N], int radix) {
  return _ultow_s(value, buffer, N, radix);
}

// Narrow forms Windows code expects next to the standard ones; case folding is ASCII only.
WINPLAT_EXPORT int _stricmp(const char* a, const char* b);
WINPLAT_EXPORT int _strnicmp(const char* a, const char* b, size_t count);
WINPLAT_EXPORT errno_t strcpy_s(char* dest, size_t size, const char* src);
WINPLAT_EXPORT errno_t strncpy_s(char* dest, size_t size, const char* src, size_t count);
WINPLAT_EXPORT errno_t strcat_s(char* dest, size_t size, const char* src);
template <size_t N>
errno_t strcpy_s(char (&dest)[N], const char* src) {
  return strcpy_s(dest, N, src);
}
template <size_t N>
errno_t strncpy_s(char (&dest)[N], const char* src, size_t count) {
  return strncpy_s(dest, N, src, count);
}
template <size_t N>
errno_t strcat_s(char (&dest)[N], const char* src) {
  return strcat_s(dest, N, src);
}
