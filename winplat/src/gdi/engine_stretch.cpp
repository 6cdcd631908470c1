// EngStretchBlt and EngStretchBltROP: nearest-pixel stretching, merged pixels under the stretch mode,
// halftoning, and any ROP4 with a brush.
#include "base/api_edge.h"
#include "gdi/engine_stretch.h"

#include <winplat/api/ddi_blt.h>

#include <algorithm>

#include "gdi/engine_blt.h"
#include "gdi/engine_blt_clip.h"
#include "gdi/engine_halftone.h"
#include "gdi/engine_record.h"
#include "gdi/engine_xlate.h"

namespace winplat::engine {
namespace {

bool bad_input() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

struct StretchCall {
  SURFOBJ *dst, *src, *mask;
  CLIPOBJ* clip;
  XLATEOBJ* xlo;
  const POINTL* ht_org;
  const RECTL *to, *from;
  const POINTL* mask_at;
  ULONG mode;
  BRUSHOBJ* brush;
  ROP4 rop;
};

// The cells that reach into the source, clamped to it, and the run of destination pixels they cover.
struct Axis {
  std::vector<AxisCell> cells;
  LONG lo = 0, hi = 0;  // destination pixels [lo, hi) from the axis's lower coordinate

  Axis(LONG d0, LONG d1, LONG s0, LONG s1, LONG size) : cells(MapAxis(d0, d1, s0, s1)) {
    LONG n = LONG(cells.size());
    lo = n, hi = 0;
    for (LONG i = 0; i < n; ++i) {
      AxisCell& c = cells[size_t(i)];
      c.first = std::max<LONG>(c.first, 0), c.last = std::min(c.last, size);
      c.centre = std::clamp<LONG>(c.centre, c.first, std::max(c.first, c.last - 1));
      if (c.first < c.last) lo = std::min(lo, i), hi = std::max(hi, i + 1);
    }
  }
};

// The destination value of one destination pixel from its source cell.
class Sampler {
 public:
  Sampler(const StretchCall& c, const Pixels& src, const Pixels& dst)
      : c_(c),
        src_(src),
        xlate_(c.xlo),
        palette_(SourcePalette(c.xlo, src.format)),
        dst_palette_(DestPalette(c.xlo)),
        ht_org_(c.ht_org ? *c.ht_org : POINTL{0, 0}),
        mono_(dst.bpp == 1) {
    const PaletteDesc mono = dst_palette_.value_or(PaletteDesc::Default(BMF_1BPP));
    black_ = mono.FromRgb(0), white_ = mono.FromRgb(0xFFFFFF);
  }

  ULONG operator()(const AxisCell& cx, const AxisCell& cy, LONG x, LONG y) const {
    switch (c_.mode) {
      case BLACKONWHITE:
        return merge(cx, cy, true);
      case WHITEONBLACK:
        return merge(cx, cy, false);
      case HALFTONE:
        return halftone(cx, cy, x, y);
      default:
        return xlate_(src_.get(cx.centre, cy.centre));
    }
  }

 private:
  ULONG merge(const AxisCell& cx, const AxisCell& cy, bool and_) const {
    ULONG v = xlate_(src_.get(cx.first, cy.first));
    for (LONG sy = cy.first; sy < cy.last; ++sy)
      for (LONG sx = cx.first; sx < cx.last; ++sx) {
        ULONG p = xlate_(src_.get(sx, sy));
        v = and_ ? v & p : v | p;
      }
    return v;
  }

  ULONG halftone(const AxisCell& cx, const AxisCell& cy, LONG x, LONG y) const {
    if (mono_ && cx.last - cx.first == 1 && cy.last - cy.first == 1) {
      ULONG v = src_.get(cx.first, cy.first);
      if (v != last_pixel_ || !have_last_) last_pixel_ = v, last_grey_ = GreyOf(palette_.ToRgb(v)), have_last_ = true;
      return HalftoneWhite(last_grey_, x, y, ht_org_) ? white_ : black_;
    }
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (LONG sy = cy.first; sy < cy.last; ++sy)
      for (LONG sx = cx.first; sx < cx.last; ++sx, ++n) {
        COLORREF rgb = palette_.ToRgb(src_.get(sx, sy));
        r += GetRValue(rgb), g += GetGValue(rgb), b += GetBValue(rgb);
      }
    if (mono_) return HalftoneWhite(unsigned((5 * r + 9 * g + 2 * b) / (16 * n)), x, y, ht_org_) ? white_ : black_;
    if (!dst_palette_) return xlate_(src_.get(cx.centre, cy.centre));
    return dst_palette_->FromRgb(RGB(r / n, g / n, b / n));
  }

  const StretchCall& c_;
  const Pixels& src_;
  Translator xlate_;
  PaletteDesc palette_;
  std::optional<PaletteDesc> dst_palette_;
  POINTL ht_org_;
  bool mono_;
  ULONG black_ = 0, white_ = 1;
  mutable ULONG last_pixel_ = 0;
  mutable unsigned last_grey_ = 0;
  mutable bool have_last_ = false;
};

bool stretch(const StretchCall& c) {
  auto dst = Pixels::Of(c.dst), src = Pixels::Of(c.src);
  Rop4 rop(c.rop);
  if (!dst || !src || !c.to || !c.from || c.mode < BLACKONWHITE || c.mode > HALFTONE) return bad_input();
  BrushSource brush;
  if (rop.uses_pattern()) {
    auto b = BrushSourceOf(c.brush, c.ht_org);
    if (!b) return bad_input();
    brush = *b;
  }
  std::optional<Pixels> mask = rop.needs_mask() ? Pixels::Of(c.mask) : std::nullopt;
  if (mask && mask->bpp != 1) return bad_input();
  RECTL od = Ordered(*c.to);
  Axis ax(c.to->left, c.to->right, c.from->left, c.from->right, src->size.cx);
  Axis ay(c.to->top, c.to->bottom, c.from->top, c.from->bottom, src->size.cy);
  RECTL area = Intersect(RECTL{od.left + ax.lo, od.top + ay.lo, od.left + ax.hi, od.top + ay.hi}, dst->bounds());
  Sampler sample(c, *src, *dst);
  POINTL mshift{(c.mask_at ? c.mask_at->x : 0) - std::min(c.from->left, c.from->right),
                (c.mask_at ? c.mask_at->y : 0) - std::min(c.from->top, c.from->bottom)};
  auto source_at = [&](LONG x, LONG y) {
    return sample(ax.cells[size_t(x - od.left)], ay.cells[size_t(y - od.top)], x, y);
  };
  auto mask_at = [&](LONG x, LONG y) -> std::optional<bool> {
    if (!mask) return std::nullopt;
    LONG mx = ax.cells[size_t(x - od.left)].centre + mshift.x, my = ay.cells[size_t(y - od.top)].centre + mshift.y;
    if (mx < 0 || my < 0 || mx >= mask->size.cx || my >= mask->size.cy) return true;
    return mask->get(mx, my) != 0;
  };
  if (!IsEmpty(area))
    for (const RECTL& r : ClipRects(c.clip, area)) RunRop(*dst, r, rop, brush, source_at, mask_at);
  Touch(c.dst);
  return true;
}

}  // namespace
}  // namespace winplat::engine

using namespace winplat::engine;

// With a mask, source pixels under 0 bits of the mask leave the destination as it is.
BOOL WINAPI EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                          ULONG iMode) {
  return winplat::edge::call("EngStretchBlt", FALSE, [&]() -> BOOL {
  RecordedCall rec("EngStretchBlt", psoDest, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.mask = psoMask, c.clip = pco, c.xlate = pxlo, c.colorAdjust = pca, c.htOrigin = Copied(pptlHTOrg);
    c.destRect = Copied(prclDest), c.srcRect = Copied(prclSrc), c.mode = iMode;
  });
  ROP4 rop = psoMask ? 0xAACC : 0xCCCC;
  return rec.Run([&] {
    return stretch(
        StretchCall{psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, nullptr, rop});
  });
  });
}

BOOL WINAPI EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                             ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
  return winplat::edge::call("EngStretchBltROP", FALSE, [&]() -> BOOL {
  RecordedCall rec("EngStretchBltROP", psoDest, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.mask = psoMask, c.clip = pco, c.xlate = pxlo, c.colorAdjust = pca, c.htOrigin = Copied(pptlHTOrg);
    c.destRect = Copied(prclDest), c.srcRect = Copied(prclSrc), c.mode = iMode, c.brush = pbo, c.rop = rop4;
  });
  return rec.Run([&] {
    return stretch(
        StretchCall{psoDest, psoSrc, psoMask, pco, pxlo, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, pbo, rop4});
  });
  });
}
