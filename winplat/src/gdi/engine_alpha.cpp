// EngAlphaBlend: the stretched source laid over the destination with a constant alpha and, under
// AC_SRC_ALPHA, the source's own premultiplied per-pixel alpha (the high byte of 32 bpp pixels).
#include <winplat/api/ddi_blt.h>

#include <algorithm>

#include "base/api_edge.h"
#include "gdi/engine_blt_clip.h"
#include "gdi/engine_pixels.h"
#include "gdi/engine_record.h"
#include "gdi/engine_stretch.h"
#include "gdi/engine_xlate.h"

namespace winplat::engine {
namespace {

unsigned mul255(unsigned a, unsigned b) { return (a * b + 127) / 255; }

struct Blend {
  unsigned constant;
  bool per_pixel;
  PaletteDesc src_pal, dst_pal;
  bool dst_alpha;  // a 32 bpp destination keeps an alpha channel

  ULONG operator()(ULONG s, ULONG d) const {
    COLORREF sc = src_pal.ToRgb(s), dc = dst_pal.ToRgb(d);
    unsigned sa = per_pixel ? mul255(s >> 24, constant) : constant;
    auto channel = [&](unsigned sv, unsigned dv) {
      // Premultiplied sources add as they are (scaled by the constant); plain ones are weighted.
      return per_pixel ? std::min(255u, mul255(sv, constant) + mul255(dv, 255 - sa))
                       : mul255(sv, sa) + mul255(dv, 255 - sa);
    };
    COLORREF out = RGB(channel(GetRValue(sc), GetRValue(dc)), channel(GetGValue(sc), GetGValue(dc)),
                       channel(GetBValue(sc), GetBValue(dc)));
    ULONG v = dst_pal.FromRgb(out);
    if (dst_alpha) v |= ULONG(std::min(255u, sa + mul255(d >> 24, 255 - sa))) << 24;
    return v;
  }
};

bool alpha_blend(SURFOBJ* trg, SURFOBJ* src_so, CLIPOBJ* clip, XLATEOBJ* xlo, const RECTL* to, const RECTL* from,
                 const BLENDOBJ* blend) {
  auto dst = Pixels::Of(trg), src = Pixels::Of(src_so);
  if (!dst || !src || !to || !from || !blend || blend->BlendFunction.BlendOp != AC_SRC_OVER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const BLENDFUNCTION& f = blend->BlendFunction;
  bool per_pixel = (f.AlphaFormat & AC_SRC_ALPHA) && src->bpp == 32;
  Blend mix{f.SourceConstantAlpha, per_pixel, SourcePalette(xlo, src->format),
            DestPalette(xlo).value_or(PaletteDesc::Default(dst->format)), dst->bpp == 32};
  ForEachStretchedPixel(*dst, *src, clip, *to, *from, [&](LONG x, LONG y, LONG sx, LONG sy) {
    dst->set(x, y, mix(src->get(sx, sy), dst->get(x, y)) & dst->value_mask());
  });
  Touch(trg);
  return true;
}

}  // namespace
}  // namespace winplat::engine

BOOL WINAPI EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          RECTL* prclSrc, BLENDOBJ* pBlendObj) {
  return winplat::edge::call("EngAlphaBlend", FALSE, [&]() -> BOOL {
  using namespace winplat::engine;
  RecordedCall rec("EngAlphaBlend", psoDest, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.clip = pco, c.xlate = pxlo, c.destRect = Copied(prclDest), c.srcRect = Copied(prclSrc);
  });
  return rec.Run([&] { return alpha_blend(psoDest, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj); });
  });
}
