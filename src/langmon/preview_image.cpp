/*
 * Turns a page of 1-bit raster lines into a monochrome BMP file. PlaceLines sets the printable
 * lines into a tape-wide image at the margin; that image is then written as it is, or first turned
 * a quarter by RotateBand, which works through Transpose8x8 in blocks of eight lines.
 * WriteBitmapFile puts the headers and rows on disk. Nothing here keeps state between calls;
 * buffers and strides come from the caller.
 */
#include "langmon/preview_image.h"

#include "common/scoped_handles.h"
#include "langmon/preview_bitmaps.h"

namespace {

DWORD RoundUp4(DWORD n) { return (n + 3) & ~3u; }

void PutLe16(BYTE* at, UINT16 v) {
  at[0] = BYTE(v);
  at[1] = BYTE(v >> 8);
}

void PutLe32(BYTE* at, UINT32 v) {
  for (int i = 0; i < 4; ++i) at[i] = BYTE(v >> (8 * i));
}

bool WriteBytes(HANDLE file, const BYTE* data, DWORD length) {
  DWORD written = 0;
  return WriteFile(file, data, length, &written, nullptr) && written == length;
}

}  // namespace

// Bits are ORed in, so the target must be cleared first. With shift 3 a source byte 0xFF gives
// 0x1F in its own byte and 0xE0 in the next; bits past dstBytes are dropped.
void ShiftCopy(BYTE* dst, DWORD dstBytes, const BYTE* src, DWORD srcBytes, DWORD shift) {
  shift &= 7;
  for (DWORD i = 0; i < srcBytes && i < dstBytes; ++i) {
    dst[i] |= BYTE(src[i] >> shift);
    if (shift && i + 1 < dstBytes) dst[i + 1] |= BYTE(src[i] << (8 - shift));
  }
}

void PlaceLines(BYTE* dst, DWORD dstStride, const BYTE* src, DWORD srcStride, DWORD lineBytes, DWORD lines,
                DWORD margin) {
  // Margin 19 skips 2 whole bytes and shifts by the remaining 3 bits.
  DWORD skip = margin / 8;
  for (DWORD i = 0; i < lines; ++i) {
    BYTE* line = dst + size_t(i) * dstStride;
    ZeroMemory(line, dstStride);
    if (skip < dstStride) ShiftCopy(line + skip, dstStride - skip, src + size_t(i) * srcStride, lineBytes, margin % 8);
  }
}

void Transpose8x8(const BYTE* source, BYTE* target, DWORD column, DWORD sourceStride, DWORD groups) {
  for (DWORD g = 0; g < groups; ++g) {
    const BYTE* at = source + size_t(g) * 8 * sourceStride + column;
    BYTE in[8];
    for (int j = 0; j < 8; ++j) in[j] = at[size_t(j) * sourceStride];
    for (int k = 0; k < 8; ++k) {
      BYTE row = 0;
      for (int j = 0; j < 8; ++j) row |= BYTE(((in[j] >> k) & 1) << (7 - j));
      target[size_t(k) * groups + g] = row;
    }
  }
}

// Reads lines rounded up to a multiple of 8, so the source must hold, and have cleared, those
// padding lines. The caller owns the returned global block; NULL means no memory.
BYTE* RotateBand(const BYTE* source, DWORD stride, DWORD dots, DWORD lines, DWORD* rowStride) {
  DWORD groups = (lines + 7) / 8;
  *rowStride = RoundUp4(groups);
  GlobalBlock<BYTE> target = AllocGlobalBlock<BYTE>(size_t(dots) * *rowStride + 1);
  GlobalBlock<BYTE> block = AllocGlobalBlock<BYTE>(size_t(groups) * 8 + 1);
  if (!target || !block) return nullptr;
  for (DWORD column = (dots + 7) / 8; column-- > 0;) {
    Transpose8x8(source, block.get(), column, stride, groups);
    for (DWORD k = 0; k < 8; ++k) {
      DWORD dot = column * 8 + 7 - k;  // row k of the column holds each line's bit of value 2^k
      if (dot >= dots) continue;       // the padding dots at the line's end
      // The highest dot becomes the top row: with 12 dots, dot 11 lands in row 0 and dot 0 in row
      // 11.
      CopyMemory(target.get() + size_t(dots - 1 - dot) * *rowStride, block.get() + size_t(k) * groups, groups);
    }
  }
  return target.release();
}

void BitmapHeaders(const PreviewPicture& picture, BYTE out[kBitmapHeaderBytes]) {
  ZeroMemory(out, kBitmapHeaderBytes);
  UINT32 image = picture.stride * picture.height;
  out[0] = 'B';
  out[1] = 'M';
  PutLe32(out + 2, kBitmapHeaderBytes + image);
  PutLe32(out + 10, kBitmapHeaderBytes);
  PutLe32(out + 14, 40);
  PutLe32(out + 18, picture.width);
  PutLe32(out + 22, picture.height);
  PutLe16(out + 26, 1);
  PutLe16(out + 28, 1);
  PutLe32(out + 34, image);
  out[54] = out[55] = out[56] = 0xFF;  // entry 0 white; entry 1 (bytes 58..61) black
}

bool WriteBitmapFile(LPCWSTR path, const PreviewPicture& picture, SECURITY_ATTRIBUTES* rights) {
  ScopedHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, rights, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
  if (!file) return false;
  BYTE headers[kBitmapHeaderBytes];
  BitmapHeaders(picture, headers);
  bool ok = WriteBytes(file.get(), headers, kBitmapHeaderBytes);
  // A positive height in the header means rows are stored bottom-up, so the last row goes first.
  for (DWORD row = picture.height; ok && row-- > 0;)
    ok = WriteBytes(file.get(), picture.rows + size_t(row) * picture.stride, picture.stride);
  // Close comes first in the test so that it runs even after a failed write.
  ok = file.Close() && ok;
  Sleep(0);
  return ok;
}
