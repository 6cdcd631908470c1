// EngPlgBlt: the source rectangle mapped onto the parallelogram A (upper left), B (upper right),
// C (lower left), D = B + C - A. Each destination pixel whose centre falls inside is traced back
// through the inverse mapping to the source pixel it shows; HALFTONE on a 1 bpp destination dithers
// that pixel's colour from the brush origin, under a mask source pixels on 0 bits are skipped.
#include <winplat/api/ddi_blt.h>

#include <algorithm>
#include <cmath>

#include "base/api_edge.h"
#include "gdi/engine_blt_clip.h"
#include "gdi/engine_halftone.h"
#include "gdi/engine_record.h"

namespace winplat::engine {
namespace {

struct PlgCall {
  SURFOBJ *trg, *src, *msk;
  CLIPOBJ* clip;
  XLATEOBJ* xlo;
  const POINTL* org;
  const POINTFIX* pts;
  const RECTL* from;
  const POINTL* mask_at;
  ULONG mode;
};

bool plg_blt(const PlgCall& c) {
  auto dst = Pixels::Of(c.trg), src = Pixels::Of(c.src);
  if (!dst || !src || !c.pts || !c.from || c.mode < BLACKONWHITE || c.mode > HALFTONE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::optional<Pixels> mask = Pixels::Of(c.msk);
  const double ax = c.pts[0].x / 16.0, ay = c.pts[0].y / 16.0;
  const double ux = c.pts[1].x / 16.0 - ax, uy = c.pts[1].y / 16.0 - ay;  // A -> B
  const double vx = c.pts[2].x / 16.0 - ax, vy = c.pts[2].y / 16.0 - ay;  // A -> C
  const double det = ux * vy - uy * vx;
  RECTL from = *c.from;
  const LONG sw = from.right - from.left, sh = from.bottom - from.top;
  if (det == 0 || sw == 0 || sh == 0) return true;
  double xs[4] = {ax, ax + ux, ax + vx, ax + ux + vx}, ys[4] = {ay, ay + uy, ay + vy, ay + uy + vy};
  RECTL box{LONG(std::floor(*std::min_element(xs, xs + 4))), LONG(std::floor(*std::min_element(ys, ys + 4))),
            LONG(std::ceil(*std::max_element(xs, xs + 4))), LONG(std::ceil(*std::max_element(ys, ys + 4)))};
  box = Intersect(box, dst->bounds());
  Translator xlate(c.xlo);
  PaletteDesc src_pal = SourcePalette(c.xlo, src->format);
  bool halftone = c.mode == HALFTONE && dst->bpp == 1;
  ColourWriter dither(*dst, DestPalette(c.xlo).value_or(PaletteDesc::Default(BMF_1BPP)), c.org ? *c.org : POINTL{0, 0});
  for (const RECTL& r : IsEmpty(box) ? std::vector<RECTL>{} : ClipRects(c.clip, box))
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) {
        double px = x + 0.5 - ax, py = y + 0.5 - ay;
        double u = (px * vy - py * vx) / det, v = (ux * py - uy * px) / det;
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        LONG sx = from.left + LONG(std::floor(u * sw)), sy = from.top + LONG(std::floor(v * sh));
        if (sx < 0 || sy < 0 || sx >= src->size.cx || sy >= src->size.cy) continue;
        if (mask) {
          LONG mx = sx - std::min(from.left, from.right) + (c.mask_at ? c.mask_at->x : 0);
          LONG my = sy - std::min(from.top, from.bottom) + (c.mask_at ? c.mask_at->y : 0);
          if (mx >= 0 && my >= 0 && mx < mask->size.cx && my < mask->size.cy && !mask->get(mx, my)) continue;
        }
        ULONG s = src->get(sx, sy);
        dst->set(x, y, (halftone ? dither(src_pal.ToRgb(s), x, y) : xlate(s)) & dst->value_mask());
      }
  Touch(c.trg);
  return true;
}

}  // namespace
}  // namespace winplat::engine

BOOL WINAPI EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
                      ULONG iMode) {
  return winplat::edge::call("EngPlgBlt", FALSE, [&]() -> BOOL {
  using namespace winplat::engine;
  RecordedCall rec("EngPlgBlt", psoTrg, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.mask = psoMsk, c.clip = pco, c.xlate = pxlo, c.colorAdjust = pca, c.srcRect = Copied(prcl);
    c.mode = iMode;
  });
  return rec.Run([&] {
    return plg_blt(PlgCall{psoTrg, psoSrc, psoMsk, pco, pxlo, pptlBrushOrg, pptfx, prcl, pptl, iMode});
  });
  });
}
