// The stretching hooks: colour sources are halftoned onto the black-and-white band bitmap.
#include <winplat/api/ddi_blt.h>

#include <type_traits>

#include "driver/common/os_version.h"
#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/drawing_hooks_halftone.h"
#include "driver/gdi/driver_entries.h"

static_assert(std::is_same_v<decltype(&DrvStretchBlt), PFN_DrvStretchBlt>);
static_assert(std::is_same_v<decltype(&DrvStretchBltROP), PFN_DrvStretchBltROP>);
static_assert(std::is_same_v<decltype(&DrvPlgBlt), PFN_DrvPlgBlt>);

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                   ULONG iMode) {
  HookTarget t = EnterDrawingHook(psoDest);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  if (t.route == HookRoute::kBandBitmap) {
    pca = HookColorAdjustment(t.pdev, pca);
    iMode = HookStretchMode(psoSrc, pxlo, iMode);
  }
  return EngStretchBlt(t.dest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                      ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
  HookTarget t = EnterDrawingHook(psoDest);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  if (t.route == HookRoute::kBandBitmap) {
    iMode = HookStretchMode(psoSrc, pxlo, iMode);
    bool colourSource = psoSrc && psoSrc->iBitmapFormat != BMF_1BPP;
    // Older engines apply a ROP to the colour pixels before halftoning; only SRCCOPY on newer ones
    // halftones correctly in one call.
    if (colourSource && !(GetOsVersionCode() >= kOsVista && rop4 == kRopSrcCopy))
      return HalftoneInTwoSteps(
          {t.dest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, pbo, rop4});
  }
  return EngStretchBltROP(t.dest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, pbo,
                          rop4);
}

BOOL DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
               POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl, ULONG iMode) {
  HookTarget t = EnterDrawingHook(psoTrg);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  if (t.route == HookRoute::kBandBitmap) {
    pca = HookColorAdjustment(t.pdev, pca);
    iMode = t.pdev->featureFlags & kFeaturePlgBltKeepsMode ? HookStretchMode(psoSrc, pxlo, iMode) : HALFTONE;
  }
  return EngPlgBlt(t.dest, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, pptfx, prcl, pptl, iMode);
}
