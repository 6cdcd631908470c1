// String helpers of the driver common library. Strings are UTF-16 unless called narrow; lengths are in
// characters for UTF-16 and in bytes for narrow strings.
#pragma once
#include <cstdarg>

#include <windows.h>

// Appends src to dst, a buffer of dstChars characters; truncates and always terminates. Returns dst.
LPWSTR AppendString(LPWSTR dst, int dstChars, LPCWSTR src);
// Copies src with its terminator into dst (dstChars characters); truncates and always terminates.
LPWSTR CopyString(LPWSTR dst, int dstChars, LPCWSTR src);
// Locale-aware case-insensitive comparison (<0, 0, >0), and the equality form (1 when equal).
int CompareNoCase(LPCWSTR a, LPCWSTR b);
int EqualNoCase(LPCWSTR a, LPCWSTR b);
// Case-sensitive comparison of at most n characters, and the equality form.
int CompareChars(LPCWSTR a, LPCWSTR b, int n);
int EqualChars(LPCWSTR a, LPCWSTR b, int n);
int NarrowLength(LPCSTR s);
int WideLength(LPCWSTR s);
// Copies at most n characters and pads the rest of the n with zeros; no terminator when src has n or
// more characters.
void CopyNNarrow(LPSTR dst, LPCSTR src, int n);
void CopyNWide(LPWSTR dst, LPCWSTR src, int n);
// Element n - 1 is set to zero, then at most n - 1 characters are copied with padding: always
// terminated.
void BoundedCopyNarrow(LPSTR dst, LPCSTR src, int n);
void BoundedCopyWide(LPWSTR dst, LPCWSTR src, int n);
// 1 when s begins with two backslashes (a UNC server part or a printer connection).
int BeginsWithDoubleBackslash(LPCWSTR s);
LPCSTR FindCharNarrow(LPCSTR s, CHAR c);
LPCWSTR FindCharWide(LPCWSTR s, WCHAR c);
// The last backslash of s, nullptr when there is none.
LPCWSTR FindLastBackslash(LPCWSTR s);

inline constexpr int kPrinterNameChars = 260;
// Printer-name part modes: the name up to its first comma, or only the part after the last backslash.
inline constexpr int kNameUpToComma = 1;
inline constexpr int kNameAfterServer = 2;
// Copies name into out (kPrinterNameChars characters) up to its first comma, at most 259 characters,
// terminated; in kNameAfterServer mode only the part after the last backslash. nullptr for a missing
// name, else out.
LPWSTR CopyPrinterNamePart(LPWSTR out, LPCWSTR name, int mode);
// Replaces each of " * , / : < > ? | with '_' in place, but for a drive letter's colon at index 1.
int CleanFileName(LPWSTR name);
// Skips white space, takes one optional sign, then decimal digits up to the first non-digit; no digits
// or a missing string give 0; values beyond 32 bits saturate at INT_MIN / INT_MAX.
int ParseDecimalNarrow(LPCSTR s);
int ParseDecimalWide(LPCWSTR s);

// Formats with the platform's wide formatter (wsprintfW rules) into dst of dstChars characters;
// truncates and always terminates. Returns the number of characters stored without the terminator.
int FormatStringW(LPWSTR dst, int dstChars, LPCWSTR format, ...);
int FormatStringVW(LPWSTR dst, int dstChars, LPCWSTR format, va_list args);
