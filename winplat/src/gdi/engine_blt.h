// The raster-operation loop shared by the blits: for each destination pixel of a rectangle, the
// foreground or background ROP3 of the ROP4 applied to pattern, source and destination.
#pragma once
#include <winddi.h>

#include "gdi/engine_brush.h"
#include "gdi/engine_pixels.h"
#include "gdi/engine_rop.h"

namespace winplat::engine {

struct Rop4 {
  uint8_t fore, back;
  explicit Rop4(ROP4 rop) : fore(uint8_t(rop)), back(uint8_t(rop >> 8)) {}
  bool uses_source() const { return RopUsesSource(fore) || RopUsesSource(back); }
  bool uses_pattern() const { return RopUsesPattern(fore) || RopUsesPattern(back); }
  bool needs_mask() const { return fore != back; }
};

// `source(x, y)` gives the translated source value and `mask(x, y)` whether the foreground ROP applies
// (nullopt: the brush decides for hatches, else foreground).
template <class Source, class Mask>
void RunRop(const Pixels& dst, const RECTL& r, Rop4 rop, const BrushSource& brush, Source&& source, Mask&& mask) {
  ULONG all = dst.value_mask();
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t* row = dst.row(y);
    for (LONG x = r.left; x < r.right; ++x) {
      bool brush_fore;
      ULONG p = brush.at(x, y, brush_fore);
      std::optional<bool> m = mask(x, y);
      uint8_t code = m.value_or(brush_fore) ? rop.fore : rop.back;
      ULONG s = RopUsesSource(code) ? source(x, y) : 0;
      dst.write(row, x, Rop3(code, p, s, dst.read(row, x)) & all);
    }
  }
}

// Whether a 1 bpp span can be written a byte at a time: every byte sees the same eight pattern pixels.
inline bool BytePattern(const BrushSource& b) {
  return !b.pattern || (b.pattern->fore.empty() && 8 % b.pattern->cx == 0);
}

// Writes the 1 bpp span `r` a byte at a time: `out(y, i, pattern, old)` gives byte i of row y, `pattern`
// being the eight pattern pixels every byte of the row sees. Bits outside the span stay.
template <class Out>
void RunBytes(const Pixels& dst, const RECTL& r, const BrushSource& brush, Out&& out) {
  const LONG first = r.left >> 3, last = (r.right - 1) >> 3;
  const uint8_t head = uint8_t(0xFF >> (r.left & 7)), tail = uint8_t(0xFF << (7 - ((r.right - 1) & 7)));
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t pat = 0;
    for (LONG j = 0; j < 8; ++j) {
      bool fore;
      pat = uint8_t(pat | (brush.at(j, y, fore) & 1) << (7 - j));
    }
    uint8_t* row = dst.row(y);
    for (LONG i = first; i <= last; ++i) {
      uint8_t m = uint8_t((i == first ? head : 0xFF) & (i == last ? tail : 0xFF));
      row[i] = uint8_t((row[i] & ~m) | (uint8_t(out(y, i, pat, row[i])) & m));
    }
  }
}

}  // namespace winplat::engine
