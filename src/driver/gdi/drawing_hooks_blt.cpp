// Block transfers onto the band bitmap: grey pattern fills by the driver, colour sources halftoned.
#include <winplat/api/ddi_blt.h>

#include <algorithm>
#include <type_traits>

#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/drawing_hooks_halftone.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/grey_fill.h"

static_assert(std::is_same_v<decltype(&DrvBitBlt), PFN_DrvBitBlt>);
static_assert(std::is_same_v<decltype(&DrvCopyBits), PFN_DrvCopyBits>);

namespace {

bool HalftonedRop(ROP4 rop4) { return rop4 == kRopSrcAnd || rop4 == kRopSrcCopy || rop4 == kRopSrcPaint; }

// The source rectangle of a copy at `src` of the destination's size, each of its right and bottom edges
// pulled back to the bitmap on its own, with the destination edge moved the same. False when nothing
// is left to copy.
bool ClampedCopy(const SURFOBJ* source, POINTL src, RECTL* dest, RECTL* from) {
  *from = RECTL{src.x, src.y, src.x + (dest->right - dest->left), src.y + (dest->bottom - dest->top)};
  if (LONG over = from->right - source->sizlBitmap.cx; over > 0) {
    from->right -= over;
    dest->right -= over;
  }
  if (LONG over = from->bottom - source->sizlBitmap.cy; over > 0) {
    from->bottom -= over;
    dest->bottom -= over;
  }
  return dest->right > dest->left && dest->bottom > dest->top;
}

}  // namespace

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  HookTarget t = EnterDrawingHook(psoTrg);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  if (t.route == HookRoute::kEngineAsGiven)
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
  if (rop4 == kRopPatCopy && pco && pbo) {
    if (pco->iDComplexity == DC_TRIVIAL && prclTrg) {
      if (std::optional<int> grey = BrushGrey(pbo)) {
        RECTL r{prclTrg->left, prclTrg->top, prclTrg->right - 1, prclTrg->bottom - 1};
        FillGreyRect(t.pdev, t.dest, r, *grey);
        return TRUE;
      }
    } else if (pco->iDComplexity != DC_TRIVIAL && pbo->iSolidColor != kNotSolid) {
      return DrvPaint(psoTrg, pco, pbo, pptlBrush, kMixCopyPen);
    }
  }
  if (psoSrc && psoSrc->iBitmapFormat != BMF_1BPP && HalftonedRop(rop4)) {
    if (!prclTrg) return FALSE;
    POINTL at = pptlSrc ? *pptlSrc : POINTL{0, 0};
    RECTL from{at.x, at.y, at.x + (prclTrg->right - prclTrg->left), at.y + (prclTrg->bottom - prclTrg->top)};
    POINTL origin{0, 0};
    return HalftoneInTwoSteps({t.dest, psoSrc, psoMask, pco, pxlo, &t.pdev->gdiColorAdjustment, &origin, prclTrg, &from,
                               pptlMask, pbo, rop4});
  }
  return EngBitBlt(t.dest, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
  HookTarget t = EnterDrawingHook(psoDest);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  if (t.route == HookRoute::kEngineAsGiven) return EngCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  if (IsBlackWhiteSource(psoSrc, pxlo) || !prclDest || !pptlSrc || !psoSrc)
    return EngCopyBits(t.dest, psoSrc, pco, pxlo, prclDest, pptlSrc);
  RECTL dest = *prclDest, from{};
  if (!ClampedCopy(psoSrc, *pptlSrc, &dest, &from)) return TRUE;
  POINTL origin{0, 0};
  return EngStretchBlt(t.dest, psoSrc, nullptr, pco, pxlo, &t.pdev->gdiColorAdjustment, &origin, &dest, &from, nullptr,
                       HALFTONE);
}
