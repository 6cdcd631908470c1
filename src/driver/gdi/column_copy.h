// One column of an 8- or 24-bit bitmap copied out as a line: the rotation of grey and colour bands.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"

// One byte per row of `column`: rows 0..count-1 (down) or count-1 down to 0 (up) into out[0..count-1].
void CopyColumn8Down(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count);
void CopyColumn8Up(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count);
// The same over rows startRow..startRow + count - 1.
void CopyColumn8DownFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count);
void CopyColumn8UpFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count);
// Three bytes per row, the pixel at byte 3 x column; out holds 3 x count bytes.
void CopyColumn24Down(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count);
void CopyColumn24Up(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count);
void CopyColumn24DownFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count);
void CopyColumn24UpFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count);
