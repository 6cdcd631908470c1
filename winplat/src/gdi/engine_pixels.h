// Pixel access to an engine bitmap of any plain format, top-down or bottom-up (lDelta < 0).
#pragma once
#include <winddi.h>

#include <cstdint>
#include <optional>

namespace winplat::engine {

// A bitmap's bits seen as pixel values: palette indices at 1/4/8 bpp (1 bpp most significant bit
// leftmost), the raw little-endian value at 16/24/32 bpp (24 bpp: blue byte first).
struct Pixels {
  uint8_t* scan0 = nullptr;
  LONG delta = 0;
  ULONG format = 0;
  unsigned bpp = 0;
  SIZEL size{};

  // nullopt for a surface without bits or of a format the engine does not draw on.
  static std::optional<Pixels> Of(const SURFOBJ* so);

  uint8_t* row(LONG y) const { return scan0 + ptrdiff_t(y) * delta; }
  ULONG get(LONG x, LONG y) const { return read(row(y), x); }
  void set(LONG x, LONG y, ULONG v) const { write(row(y), x, v); }
  ULONG read(const uint8_t* r, LONG x) const;
  void write(uint8_t* r, LONG x, ULONG v) const;
  RECTL bounds() const { return RECTL{0, 0, size.cx, size.cy}; }
  // Every bit of a pixel value set.
  ULONG value_mask() const { return bpp >= 32 ? 0xFFFFFFFFu : (1u << bpp) - 1; }
};

inline ULONG Pixels::read(const uint8_t* r, LONG x) const {
  switch (bpp) {
    case 1:
      return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? r[x >> 1] & 0x0F : r[x >> 1] >> 4;
    case 8:
      return r[x];
    case 16:
      return ULONG(r[2 * x]) | ULONG(r[2 * x + 1]) << 8;
    case 24:
      return ULONG(r[3 * x]) | ULONG(r[3 * x + 1]) << 8 | ULONG(r[3 * x + 2]) << 16;
    default:
      return ULONG(r[4 * x]) | ULONG(r[4 * x + 1]) << 8 | ULONG(r[4 * x + 2]) << 16 | ULONG(r[4 * x + 3]) << 24;
  }
}

inline void Pixels::write(uint8_t* r, LONG x, ULONG v) const {
  switch (bpp) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      r[x >> 3] = (v & 1) ? r[x >> 3] | bit : r[x >> 3] & ~bit;
      return;
    }
    case 4: {
      uint8_t& b = r[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case 8:
      r[x] = uint8_t(v);
      return;
    default:
      for (unsigned i = 0, n = bpp / 8; i < n; ++i) r[size_t(x) * n + i] = uint8_t(v >> (8 * i));
  }
}

// The intersection of two rectangles (exclusive right/bottom); empty ones have right <= left or
// bottom <= top.
RECTL Intersect(const RECTL& a, const RECTL& b);
inline bool IsEmpty(const RECTL& r) { return r.right <= r.left || r.bottom <= r.top; }
// The rectangle with left <= right and top <= bottom.
RECTL Ordered(const RECTL& r);

// Marks the surface as changed (a new iUniq) when it is one of the engine's.
void Touch(SURFOBJ* so);

}  // namespace winplat::engine
