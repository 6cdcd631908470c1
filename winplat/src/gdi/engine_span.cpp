// The span writer: rectangles filled with a brush under a binary raster mix.
#include "gdi/engine_span.h"

#include <vector>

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

void fill_rect(const Pixels& px, const RECTL& r, const BrushSource& brush, uint8_t fore, uint8_t back) {
  ULONG mask = px.value_mask();
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t* row = px.row(y);
    for (LONG x = r.left; x < r.right; ++x) {
      bool is_fore;
      ULONG p = brush.at(x, y, is_fore);
      px.write(row, x, Rop3(is_fore ? fore : back, p, 0, px.read(row, x)) & mask);
    }
  }
}

// Whether a 1 bpp row can be filled a byte at a time: every byte sees the same eight pattern pixels.
bool bytewise(const Pixels& px, const BrushSource& brush) {
  const BrushPattern* p = brush.pattern;
  return px.bpp == 1 && (!p || (p->fore.empty() && 8 % p->cx == 0));
}

void fill_bytes(const Pixels& px, const RECTL& r, const BrushSource& brush, uint8_t rop) {
  const LONG first = r.left >> 3, last = (r.right - 1) >> 3;
  const uint8_t head = uint8_t(0xFF >> (r.left & 7)), tail = uint8_t(0xFF << (7 - ((r.right - 1) & 7)));
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint8_t pat = 0;
    for (LONG j = 0; j < 8; ++j) {
      bool is_fore;
      pat = uint8_t(pat | (brush.at(j, y, is_fore) & 1) << (7 - j));
    }
    uint8_t* row = px.row(y);
    for (LONG i = first; i <= last; ++i) {
      uint8_t m = uint8_t((i == first ? head : 0xFF) & (i == last ? tail : 0xFF));
      uint8_t out = uint8_t(Rop3(rop, pat, 0, row[i]));
      row[i] = uint8_t((row[i] & ~m) | (out & m));
    }
  }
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
  bool by_bytes = bytewise(*px, source);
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
