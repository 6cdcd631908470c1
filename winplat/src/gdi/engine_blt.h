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

}  // namespace winplat::engine
