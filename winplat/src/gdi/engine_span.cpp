// The span writer: rectangles filled with a brush under a binary raster mix.
#include "gdi/engine_span.h"

#include <vector>

#include "gdi/engine_blt.h"
#include "gdi/engine_blt_clip.h"
#include "gdi/engine_brush.h"
#include "gdi/engine_pixels.h"
#include "gdi/engine_rop.h"

namespace winplat::engine {
namespace {

bool bad_input() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

bool valid_mix(ULONG r2) { return r2 >= 1 && r2 <= 16; }

// Without a source every pixel takes the brush's foreground or background mix.
void fill_rect(const Pixels& px, const RECTL& r, const BrushSource& brush, uint8_t fore, uint8_t back) {
  RunRop(
      px, r, Rop4(ROP4(fore | back << 8)), brush, [](LONG, LONG) { return ULONG(0); },
      [](LONG, LONG) { return std::optional<bool>(); });
}

void fill_bytes(const Pixels& px, const RECTL& r, const BrushSource& brush, uint8_t rop) {
  RunBytes(px, r, brush, [&](LONG, LONG, uint8_t pat, uint8_t old) { return Rop3(rop, pat, 0, old); });
}

}  // namespace

bool FillRects(SURFOBJ* dst, std::span<const RECTL> rects, BRUSHOBJ* brush, const POINTL* brushOrg, MIX mix) {
  auto px = Pixels::Of(dst);
  ULONG fore_mix = mix & 0xFF, back_mix = (mix >> 8) & 0xFF;
  if (!back_mix) back_mix = fore_mix;
  if (!px || !valid_mix(fore_mix) || !valid_mix(back_mix)) return bad_input();
  uint8_t fore = Rop3OfMix(fore_mix), back = Rop3OfMix(back_mix);
  BrushSource source;
  if (RopUsesPattern(fore) || RopUsesPattern(back)) {
    auto b = BrushSourceOf(brush, brushOrg);
    if (!b) return bad_input();
    source = *b;
  }
  bool by_bytes = px->bpp == 1 && BytePattern(source);
  for (const RECTL& rect : rects) {
    RECTL r = Intersect(rect, px->bounds());
    if (IsEmpty(r)) continue;
    if (by_bytes)
      fill_bytes(*px, r, source, fore);
    else
      fill_rect(*px, r, source, fore, back);
  }
  Touch(dst);
  return true;
}

bool FillRectsClipped(SURFOBJ* dst, CLIPOBJ* clip, std::span<const RECTL> rects, BRUSHOBJ* brush,
                      const POINTL* brushOrg, MIX mix) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return FillRects(dst, rects, brush, brushOrg, mix);
  auto px = Pixels::Of(dst);
  if (!px) return bad_input();
  std::vector<RECTL> pieces;
  const auto clips = ClipRects(clip, px->bounds());
  for (const RECTL& r : rects)
    for (const RECTL& c : clips)
      if (RECTL i = Intersect(r, c); !IsEmpty(i)) pieces.push_back(i);
  return FillRects(dst, pieces, brush, brushOrg, mix);
}

}  // namespace winplat::engine
