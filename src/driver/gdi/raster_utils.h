// Pure raster routines of the band sender: the 8 by 8 transposes that turn page columns into tape
// lines, inversion and the blank-line test.
#pragma once
#include <windows.h>

#include <cstddef>

#include "driver/gdi/pdev.h"

// Columns 8c..8c+7 of the 1-bit bitmap become 8 lines of B bytes at out (line k = column 8c + k, at
// out + k * B). Each line runs from row 8B - 1 up to row 0: the tape prints the page's bottom edge first.
void TransposeBand8x8(const BITMAP_DESC* bitmap, BYTE* out, int c, int rowBytes, int B);
// The same from rows startRow..startRow + 8B - 1.
void TransposeBand8x8From(const BITMAP_DESC* bitmap, BYTE* out, int c, int startRow, int rowBytes, int B);
// Columns 8c..8c+7 become 8 lines the other way round: line k = column 8c + 7 - k, running from row 0
// down to row 8B - 1 (rows 8i..8i+7 in byte i, row 8i in its top bit).
void TransposeTopDown(const BITMAP_DESC* bitmap, BYTE* out, int c, int rowBytes, int B);
void TransposeTopDownFrom(const BITMAP_DESC* bitmap, BYTE* out, int c, int startRow, int rowBytes, int B);
// The same 8 lines of D dots each, already shifted so that dot 0 is page row D - 1 and dot D - 1 row 0
// (the pad bits of the last byte are 0): TransposeBand8x8 followed by dropping 8B - D leading bits,
// with the shift folded into which rows each block gathers.
void TransposeColumnsBottomUp(const BITMAP_DESC* bitmap, BYTE* out, int c, int D);
// TransposeColumnsBottomUp for column bytes c..c+count-1 (count 1 to 8) in one sweep over the rows:
// 8 x count lines, line k at out + k * stride.
void TransposeColumnGroup(const BITMAP_DESC* bitmap, BYTE* out, size_t stride, int c, int count, int D);
// The 8 by 8 bit transpose of a 64-bit block: bit c of byte r moves to bit r of byte c.
UINT64 Transpose8x8(UINT64 x);

// 1-bit bitmaps are NOT-ed word by word; 8- and 24-bit ones become 255 minus each byte.
void InvertBitmap(const BITMAP_DESC* bitmap);
void InvertBytes(BYTE* p, size_t n);
// The pass a landscape page needs before its columns become tape lines: the whole 1-bit bitmap NOT-ed
// when `invert` (as InvertBitmap), and marks[x / 8] bit 7 - x % 8 set when column x has a dot in rows
// 0 to rows - 1 after it, so that the blank columns are known without turning them. marks holds rowBytes.
void MarkColumnDots(const BITMAP_DESC* bitmap, int rows, bool invert, BYTE* marks);
void InvertRange(const BITMAP_DESC* bitmap, int line, int first, int last);

// True when the n bytes hold no dot; scans from the end, where a tape line's dots are rarest.
bool IsBlankLine(const BYTE* p, size_t n);
// n without the trailing zero bytes.
size_t TrailingZeroLength(const BYTE* p, size_t n);
