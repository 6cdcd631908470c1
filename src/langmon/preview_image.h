// The pictures of preview pages: printable lines placed across the tape, the page turned so the
// label's length runs across it, and the page written as a 1-bit bitmap file.
#pragma once
#include <windows.h>

// Rows of 1-bit dots, the first dot of a row in the most significant bit of its first byte.
struct PreviewPicture {
  const BYTE* rows;
  DWORD width;   // dots
  DWORD height;  // rows, the first one at the top
  DWORD stride;  // bytes from one row to the next, a multiple of 4
};

inline constexpr DWORD kBitmapHeaderBytes = 62;

// Copies `srcBytes` bytes into `dst` (which it does not clear) shifted right by `shift` dots (0..7); the
// bits that spill past `dstBytes` are lost.
void ShiftCopy(BYTE* dst, DWORD dstBytes, const BYTE* src, DWORD srcBytes, DWORD shift);
// Builds `lines` lines of `dstStride` bytes, each the `lineBytes` bytes of a source line (lines
// `srcStride` apart) moved right by `margin` dots on an empty line.
void PlaceLines(BYTE* dst, DWORD dstStride, const BYTE* src, DWORD srcStride, DWORD lineBytes, DWORD lines,
                DWORD margin);
// Turns `lines` lines of `dots` dots (lines `stride` apart, readable up to the next multiple of 8 lines)
// so that row r holds dot dots - 1 - r of every line, the first line first. The rows are `*rowStride`
// bytes apart in a zero-filled global block the caller frees; NULL when it cannot be had.
BYTE* RotateBand(const BYTE* source, DWORD stride, DWORD dots, DWORD lines, DWORD* rowStride);
// The file header, the info header and the white and black palette entries of a picture.
void BitmapHeaders(const PreviewPicture& picture, BYTE out[kBitmapHeaderBytes]);
// Writes the picture to a new file with the given rights (bottom row first); false when the file cannot
// be created or a write fails.
bool WriteBitmapFile(LPCWSTR path, const PreviewPicture& picture, SECURITY_ATTRIBUTES* rights);
