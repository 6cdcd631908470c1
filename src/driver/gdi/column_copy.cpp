#include "driver/gdi/column_copy.h"

#include <cstring>

namespace {

// Rows startRow..startRow + count - 1 of a column `pixelBytes` wide, first row first or last row first.
void CopyColumn(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count,
                size_t pixelBytes, bool up) {
  const BYTE* at = bitmap->bits + static_cast<size_t>(column) * pixelBytes;
  for (int k = 0; k < count; ++k) {
    int row = startRow + (up ? count - 1 - k : k);
    std::memcpy(out + k * pixelBytes, at + static_cast<ptrdiff_t>(row) * rowBytes, pixelBytes);
  }
}

}  // namespace

void CopyColumn8Down(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, 0, rowBytes, count, 1, false);
}
void CopyColumn8Up(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, 0, rowBytes, count, 1, true);
}
void CopyColumn8DownFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, startRow, rowBytes, count, 1, false);
}
void CopyColumn8UpFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, startRow, rowBytes, count, 1, true);
}
void CopyColumn24Down(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, 0, rowBytes, count, 3, false);
}
void CopyColumn24Up(const BITMAP_DESC* bitmap, BYTE* out, int column, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, 0, rowBytes, count, 3, true);
}
void CopyColumn24DownFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, startRow, rowBytes, count, 3, false);
}
void CopyColumn24UpFrom(const BITMAP_DESC* bitmap, BYTE* out, int column, int startRow, int rowBytes, int count) {
  CopyColumn(bitmap, out, column, startRow, rowBytes, count, 3, true);
}
