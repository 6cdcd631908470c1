// Code-page helpers. The printer's texts are Japanese, so Shift-JIS (code page 932) is built in;
// version texts use code page 1252.
#pragma once
#include <windows.h>

inline constexpr UINT kCodePageSjis = 932;
inline constexpr UINT kCodePageLatin = 1252;
// NarrowToWide's code page argument for the system's ANSI code page.
inline constexpr int kCodePageSystem = -1;

// One UTF-16 character in code page 932 into out (4 bytes, cleared first, byte 3 always 0). Returns
// the number of bytes, 1 or 2.
int WideCharToSjis(WCHAR c, BYTE out[4]);
// src into dst (dstBytes, zero-filled first, last byte forced to 0). Returns the byte length.
int WideToNarrow(UINT codePage, LPCWSTR src, LPSTR dst, int dstBytes);
int WideToNarrowLatin(LPCWSTR src, LPSTR dst, int dstBytes);
// src into dst, a buffer of dstBytes bytes (zero-filled first, last character forced to 0); codePage
// kCodePageSystem is the ANSI code page. Returns the character length.
int NarrowToWide(int codePage, LPCSTR src, LPWSTR dst, int dstBytes);
// Converts each character of s (at most n) alone to code page 932. A character other than '?' that
// comes out as '?' cannot be printed: 0 and its index in *badIndex. Else 1.
int IsSjisPrintable(LPCWSTR s, int n, int* badIndex);
// The same from index start up to n.
int IsSjisPrintableFrom(LPCWSTR s, int start, int n, int* badIndex);
// 1 for the lead bytes 0x81..0x9F and 0xE0..0xFC.
int IsSjisLeadByte(BYTE b);
// The JIS X 0208 code of a double-byte Shift-JIS code; only the low 16 bits are the code.
UINT SjisToJis(UINT sjis);
// Walks at most n bytes of Shift-JIS text, stepping over double-byte characters, up to a zero byte.
// Byte 0x1F (the printer's unit separator) found: 0 and its offset. Else 1.
int FindUnitSeparator(const BYTE* s, int n, int* offset);
