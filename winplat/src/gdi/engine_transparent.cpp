// EngTransparentBlt: a stretched copy that leaves the destination where the source holds the
// transparent colour (compared in the source's own pixel values, before translation).
#include <winplat/api/ddi_blt.h>

#include "base/api_edge.h"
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
  Translator xlate(xlo);
  ForEachStretchedPixel(*dst, *src, clip, *to, *from, [&](LONG x, LONG y, LONG sx, LONG sy) {
    ULONG v = src->get(sx, sy);
    if (v != transparent) dst->set(x, y, xlate(v) & dst->value_mask());
  });
  Touch(trg);
  return true;
}

}  // namespace
}  // namespace winplat::engine

BOOL WINAPI EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                              RECTL* prclSrc, ULONG iTransColor, ULONG) {
  return winplat::edge::call("EngTransparentBlt", FALSE, [&]() -> BOOL {
  using namespace winplat::engine;
  RecordedCall rec("EngTransparentBlt", psoDst, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.clip = pco, c.xlate = pxlo, c.destRect = Copied(prclDst), c.srcRect = Copied(prclSrc);
  });
  return rec.Run([&] { return transparent_blt(psoDst, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor); });
  });
}
