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
