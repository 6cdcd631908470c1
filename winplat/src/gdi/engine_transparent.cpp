// EngTransparentBlt: a stretched copy that leaves the destination where the source holds the
// transparent colour (compared in the source's own pixel values, before translation).
#include <winplat/api/ddi_blt.h>

#include "gdi/engine_blt_clip.h"
#include "gdi/engine_pixels.h"
#include "gdi/engine_record.h"
#include "gdi/engine_stretch.h"
#include "gdi/engine_xlate.h"

namespace winplat::engine {
namespace {

bool transparent_blt(SURFOBJ* trg, SURFOBJ* src_so, CLIPOBJ* clip, XLATEOBJ* xlo, const RECTL* to, const RECTL* from,
                     ULONG transparent) {
  auto dst = Pixels::Of(trg), src = Pixels::Of(src_so);
  if (!dst || !src || !to || !from) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  RECTL od = Ordered(*to);
  auto xs = MapAxis(to->left, to->right, from->left, from->right);
  auto ys = MapAxis(to->top, to->bottom, from->top, from->bottom);
  Translator xlate(xlo);
  RECTL area = Intersect(od, dst->bounds());
  for (const RECTL& r : IsEmpty(area) ? std::vector<RECTL>{} : ClipRects(clip, area))
    for (LONG y = r.top; y < r.bottom; ++y) {
      LONG sy = ys[size_t(y - od.top)].centre;
      if (sy < 0 || sy >= src->size.cy) continue;
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = xs[size_t(x - od.left)].centre;
        if (sx < 0 || sx >= src->size.cx) continue;
        ULONG v = src->get(sx, sy);
        if (v != transparent) dst->set(x, y, xlate(v) & dst->value_mask());
      }
    }
  Touch(trg);
  return true;
}

}  // namespace
}  // namespace winplat::engine

BOOL WINAPI EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                              RECTL* prclSrc, ULONG iTransColor, ULONG) {
  using namespace winplat::engine;
  RecordedCall rec("EngTransparentBlt", psoDst, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.clip = pco, c.xlate = pxlo, c.destRect = Copied(prclDst), c.srcRect = Copied(prclSrc);
  });
  try {
    return rec(transparent_blt(psoDst, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
