#include "driver/gdi/raster_utils.h"

UINT64 Transpose8x8(UINT64 x) {
  // Three swap stages over 1-, 2- and 4-bit blocks (distances 7, 14 and 28 bit positions).
  UINT64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

void TransposeBand8x8(const BITMAP_DESC* bitmap, BYTE* out, int c, int rowBytes, int B) {
  const BYTE* column = bitmap->bits + c;
  for (int i = 0; i < B; ++i) {
    const BYTE* row = column + static_cast<size_t>(8 * i) * rowBytes;
    UINT64 x = 0;
    for (int j = 0; j < 8; ++j) x |= static_cast<UINT64>(row[static_cast<size_t>(j) * rowBytes]) << (8 * j);
    x = Transpose8x8(x);
    // Byte 7 - k of the transposed block holds pixel 7 - k of every row: page column 8c + k.
    for (int k = 0; k < 8; ++k) out[k * B + (B - 1 - i)] = static_cast<BYTE>(x >> (8 * (7 - k)));
  }
}

namespace {

// Rows base..base+7 of column byte c; rows above the page read as 0.
UINT64 GatherRows(const BYTE* column, int rowBytes, int base) {
  UINT64 x = 0;
  for (int j = base < 0 ? -base : 0; j < 8; ++j)
    x |= static_cast<UINT64>(column[static_cast<size_t>(base + j) * rowBytes]) << (8 * j);
  return x;
}

}  // namespace

void TransposeColumnsBottomUp(const BITMAP_DESC* bitmap, BYTE* out, int c, int D) {
  const BYTE* column = bitmap->bits + c;
  const int B = (D + 7) / 8, rowBytes = bitmap->rowBytes;
  for (int m = 0; m < B; ++m) {
    // Byte m of each line carries rows D - 1 - 8m (first dot) down to D - 8 - 8m.
    UINT64 x = Transpose8x8(GatherRows(column, rowBytes, D - 8 - 8 * m));
    for (int k = 0; k < 8; ++k) out[k * B + m] = static_cast<BYTE>(x >> (8 * (7 - k)));
  }
}
