#include <array>
#include <cstring>

#include "driver/gdi/raster_line.h"

namespace {

constexpr std::array<BYTE, 256> MakeBitReverse() {
  std::array<BYTE, 256> t{};
  for (int x = 0; x < 256; ++x) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (x & (1 << b)) r |= 0x80 >> b;
    t[x] = static_cast<BYTE>(r);
  }
  return t;
}
constexpr std::array<BYTE, 256> kBitReverse = MakeBitReverse();

// Byte j of the source read backwards, with the e pad bits of its last byte dropped.
BYTE MirroredByte(const BYTE* src, int n, int e, int j) {
  BYTE hi = kBitReverse[src[n - 1 - j]];
  if (!e) return hi;
  BYTE lo = j + 1 < n ? kBitReverse[src[n - 2 - j]] : 0;
  return static_cast<BYTE>((hi << e) | (lo >> (8 - e)));
}

void ClearDots(BYTE* line, int first, int count) {
  for (int d = first; d < first + count; ++d) line[d / 8] &= static_cast<BYTE>(~(0x80 >> (d % 8)));
}

}  // namespace

const BYTE* MirrorRasterLine(const BYTE* src, int a, BYTE* dst, int b) {
  int n = (a + 7) / 8;
  int count = n - b / 8;
  if (count <= 0 || b < 0) return src;
  int e = (8 - a % 8) % 8, s = b % 8;
  BYTE* out = dst + b / 8;
  BYTE carry = static_cast<BYTE>(out[0] & ~(0xFF >> s));
  for (int j = 0; j < count; ++j) {
    BYTE m = MirroredByte(src, n, e, j);
    out[j] = static_cast<BYTE>(carry | (m >> s));
    carry = s ? static_cast<BYTE>(m << (8 - s)) : 0;
  }
  return src;
}

BYTE* BlankCentreStripe(BYTE* line, int a, int h, int dpi) {
  int s = (a + 1) / 2 - h;
  if (s < 0) return line;
  int width = CentreStripeWidth(dpi);
  if (s + width > a) width = a - s;
  ClearDots(line, s, width);
  return line;
}

void DropPadBits(BYTE* line, int a) {
  int n = (a + 7) / 8, pad = 8 * n - a;
  if (!pad) return;
  for (int j = 0; j < n; ++j) {
    BYTE next = j + 1 < n ? line[j + 1] : 0;
    line[j] = static_cast<BYTE>((line[j] << pad) | (next >> (8 - pad)));
  }
}

void ShiftedPlacement(const BYTE* src, int a, BYTE* dst, int b, int c) {
  std::memset(dst, 0, static_cast<size_t>((b + 7) / 8));
  int n = (a + 7) / 8, s = c % 8;
  BYTE* out = dst + c / 8;
  BYTE carry = 0;
  for (int j = 0; j < n; ++j) {
    out[j] = static_cast<BYTE>(carry | (src[j] >> s));
    carry = s ? static_cast<BYTE>(src[j] << (8 - s)) : 0;
  }
  out[n] = carry;
}

void BlankStartPlacement(const BYTE* src, int a, BYTE* dst, int n, bool mirror) {
  if (mirror) {
    MirrorRasterLine(src, a, dst, n);
  } else {
    int bytes = (a + 7) / 8;
    for (int j = n / 8; j < bytes; ++j) dst[j] = src[j];
  }
  ClearDots(dst, 0, n < a ? n : a);
}
