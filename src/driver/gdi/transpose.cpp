#include "driver/gdi/raster_utils.h"

#include <bit>
#include <cstring>

// The row words below are filled with memcpy: byte q of a word is the q-th byte in memory.
static_assert(std::endian::native == std::endian::little);

UINT64 Transpose8x8(UINT64 x) {
  // Three swap stages over 1-, 2- and 4-bit blocks (distances 7, 14 and 28 bit positions).
  UINT64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

namespace {

// Column byte c of rows from..from + 7 as one word, byte j holding row from + j (or row from + 7 - j
// when `reversed`).
UINT64 LoadColumnBlock(const BITMAP_DESC* bitmap, int c, int from, int rowBytes, bool reversed) {
  const BYTE* column = bitmap->bits + c;
  UINT64 x = 0;
  for (int j = 0; j < 8; ++j) {
    UINT64 b = column[static_cast<size_t>(from + j) * rowBytes];
    x |= b << (8 * (reversed ? 7 - j : j));
  }
  return x;
}

}  // namespace

void TransposeBand8x8From(const BITMAP_DESC* bitmap, BYTE* out, int c, int startRow, int rowBytes, int B) {
  for (int i = 0; i < B; ++i) {
    UINT64 x = Transpose8x8(LoadColumnBlock(bitmap, c, startRow + 8 * i, rowBytes, false));
    // Byte 7 - k of the transposed block holds pixel 7 - k of every row: page column 8c + k.
    for (int k = 0; k < 8; ++k) out[k * B + (B - 1 - i)] = static_cast<BYTE>(x >> (8 * (7 - k)));
  }
}

void TransposeBand8x8(const BITMAP_DESC* bitmap, BYTE* out, int c, int rowBytes, int B) {
  TransposeBand8x8From(bitmap, out, c, 0, rowBytes, B);
}

void TransposeTopDownFrom(const BITMAP_DESC* bitmap, BYTE* out, int c, int startRow, int rowBytes, int B) {
  for (int i = 0; i < B; ++i) {
    // Rows loaded last to first: bit 7 - j of transposed byte k is pixel 7 - k of row 8i + j.
    UINT64 x = Transpose8x8(LoadColumnBlock(bitmap, c, startRow + 8 * i, rowBytes, true));
    for (int k = 0; k < 8; ++k) out[k * B + i] = static_cast<BYTE>(x >> (8 * k));
  }
}

void TransposeTopDown(const BITMAP_DESC* bitmap, BYTE* out, int c, int rowBytes, int B) {
  TransposeTopDownFrom(bitmap, out, c, 0, rowBytes, B);
}

namespace {

// Bytes c..c+count-1 of rows base..base+7, one 64-bit word per row (byte q of word j is column byte
// c + q of row base + j); rows above the page read as 0.
template <int kCount>
void LoadRowWords(const BITMAP_DESC* bitmap, int c, int count, int base, UINT64 w[8]) {
  const BYTE* column = bitmap->bits + c;
  for (int j = 0; j < 8; ++j) {
    w[j] = 0;
    if (base + j >= 0)
      std::memcpy(&w[j], column + static_cast<size_t>(base + j) * bitmap->rowBytes, kCount ? kCount : count);
  }
}

inline void SwapBits(UINT64& hi, UINT64& lo, int shift, UINT64 mask) {
  UINT64 t = ((hi >> shift) ^ lo) & mask;
  lo ^= t;
  hi ^= t << shift;
}

// The 8 by 8 bit transpose in each of the eight byte lanes at once: afterwards bit j of lane q of word s
// is bit s of lane q of the word j before.
inline void TransposeLanes(UINT64 w[8]) {
  for (int j = 0; j < 4; ++j) SwapBits(w[j], w[j + 4], 4, 0x0F0F0F0F0F0F0F0Full);
  for (int j : {0, 1, 4, 5}) SwapBits(w[j], w[j + 2], 2, 0x3333333333333333ull);
  for (int j : {0, 2, 4, 6}) SwapBits(w[j], w[j + 1], 1, 0x5555555555555555ull);
}

template <int kCount>
void StoreLanes(const UINT64 w[8], BYTE* out, size_t stride, int m, int count) {
  for (int q = 0; q < (kCount ? kCount : count); ++q) {
    BYTE* line = out + static_cast<size_t>(8 * q) * stride + m;
    for (int k = 0; k < 8; ++k) line[k * stride] = static_cast<BYTE>(w[7 - k] >> (8 * q));
  }
}

}  // namespace

void TransposeColumnGroup(const BITMAP_DESC* bitmap, BYTE* out, size_t stride, int c, int count, int D) {
  const int B = (D + 7) / 8;
  for (int m = 0; m < B; ++m) {
    UINT64 w[8];
    if (count == 8) LoadRowWords<8>(bitmap, c, 8, D - 8 - 8 * m, w);
    else LoadRowWords<0>(bitmap, c, count, D - 8 - 8 * m, w);
    TransposeLanes(w);
    if (count == 8) StoreLanes<8>(w, out, stride, m, 8);
    else StoreLanes<0>(w, out, stride, m, count);
  }
}

void TransposeColumnsBottomUp(const BITMAP_DESC* bitmap, BYTE* out, int c, int D) {
  TransposeColumnGroup(bitmap, out, static_cast<size_t>((D + 7) / 8), c, 1, D);
}
