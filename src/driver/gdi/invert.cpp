#include <algorithm>
#include <cstring>

#include "driver/gdi/raster_utils.h"

void InvertBytes(BYTE* p, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    UINT64 w[2];
    std::memcpy(w, p + i, 16);
    w[0] = ~w[0];
    w[1] = ~w[1];
    std::memcpy(p + i, w, 16);
  }
  for (; i < n; ++i) p[i] = static_cast<BYTE>(~p[i]);
}

// NOT and 255 minus a byte are the same operation, so every pixel mode inverts the same bytes.
void InvertBitmap(const BITMAP_DESC* bitmap) {
  if (!bitmap->bits || bitmap->rowBytes <= 0 || bitmap->height <= 0) return;
  InvertBytes(bitmap->bits, static_cast<size_t>(bitmap->rowBytes) * bitmap->height);
}

void InvertRange(const BITMAP_DESC* bitmap, int line, int first, int last) {
  if (!bitmap->bits || first > last || first < 0) return;
  InvertBytes(bitmap->bits + static_cast<size_t>(line) * bitmap->rowBytes + first, static_cast<size_t>(last - first) + 1);
}

namespace {

// One row: NOT-ed in place when asked, and OR-ed into the column marks.
void MarkRow(BYTE* row, size_t n, bool invert, BYTE* marks) {
  const UINT64 flip = invert ? ~0ull : 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    UINT64 w, m;
    std::memcpy(&w, row + i, 8);
    std::memcpy(&m, marks + i, 8);
    w ^= flip;
    m |= w;
    std::memcpy(row + i, &w, 8);
    std::memcpy(marks + i, &m, 8);
  }
  for (; i < n; ++i) {
    row[i] = static_cast<BYTE>(row[i] ^ flip);
    marks[i] |= row[i];
  }
}

}  // namespace

void MarkColumnDots(const BITMAP_DESC* bitmap, int rows, bool invert, BYTE* marks) {
  if (!bitmap->bits || bitmap->rowBytes <= 0 || bitmap->height <= 0) return;
  const size_t n = static_cast<size_t>(bitmap->rowBytes);
  std::memset(marks, 0, n);
  rows = std::clamp(rows, 0, static_cast<int>(bitmap->height));
  for (int r = 0; r < rows; ++r) MarkRow(bitmap->bits + static_cast<size_t>(r) * n, n, invert, marks);
  if (invert && rows < bitmap->height) InvertBytes(bitmap->bits + static_cast<size_t>(rows) * n, n * (bitmap->height - rows));
}

bool IsBlankLine(const BYTE* p, size_t n) {
  while (n >= 8) {
    UINT64 w;
    std::memcpy(&w, p + n - 8, 8);
    if (w) return false;
    n -= 8;
  }
  while (n) {
    if (p[--n]) return false;
  }
  return true;
}

size_t TrailingZeroLength(const BYTE* p, size_t n) {
  while (n && !p[n - 1]) --n;
  return n;
}
