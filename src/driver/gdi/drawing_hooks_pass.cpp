// The hooks whose drawing the engine does unchanged on the band bitmap.
#include <winplat/api/ddi_blt.h>
#include <winplat/api/ddi_path.h>

#include <type_traits>

#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/driver_entries.h"

static_assert(std::is_same_v<decltype(&DrvAlphaBlend), PFN_DrvAlphaBlend>);
static_assert(std::is_same_v<decltype(&DrvGradientFill), PFN_DrvGradientFill>);
static_assert(std::is_same_v<decltype(&DrvTransparentBlt), PFN_DrvTransparentBlt>);
static_assert(std::is_same_v<decltype(&DrvLineTo), PFN_DrvLineTo>);
static_assert(std::is_same_v<decltype(&DrvStrokePath), PFN_DrvStrokePath>);
static_assert(std::is_same_v<decltype(&DrvFillPath), PFN_DrvFillPath>);
static_assert(std::is_same_v<decltype(&DrvStrokeAndFillPath), PFN_DrvStrokeAndFillPath>);
static_assert(std::is_same_v<decltype(&DrvSynchronize), PFN_DrvSynchronize>);
static_assert(std::is_same_v<decltype(&DrvSynchronizeSurface), PFN_DrvSynchronizeSurface>);

namespace {

// The engine routine on the hook's target, or TRUE when the band is not drawn now.
template <class Draw>
BOOL OnTarget(SURFOBJ* pso, Draw draw) {
  HookTarget t = EnterDrawingHook(pso);
  return t.route == HookRoute::kDrawNothing ? TRUE : draw(t.dest);
}

}  // namespace

BOOL DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, RECTL* prclSrc,
                   BLENDOBJ* pBlendObj) {
  return OnTarget(psoDest,
                  [&](SURFOBJ* d) { return EngAlphaBlend(d, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj); });
}

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                     ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  return OnTarget(psoDest, [&](SURFOBJ* d) {
    return EngGradientFill(d, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
  });
}

BOOL DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst, RECTL* prclSrc,
                       ULONG iTransColor, ULONG ulReserved) {
  return OnTarget(psoDst, [&](SURFOBJ* d) {
    return EngTransparentBlt(d, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved);
  });
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds,
               MIX mix) {
  return OnTarget(pso, [&](SURFOBJ* d) { return EngLineTo(d, pco, pbo, x1, y1, x2, y2, prclBounds, mix); });
}

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                   LINEATTRS* plineattrs, MIX mix) {
  return OnTarget(pso, [&](SURFOBJ* d) { return EngStrokePath(d, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix); });
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                 FLONG flOptions) {
  return OnTarget(pso, [&](SURFOBJ* d) { return EngFillPath(d, ppo, pco, pbo, pptlBrushOrg, mix, flOptions); });
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                          FLONG flOptions) {
  return OnTarget(pso, [&](SURFOBJ* d) {
    return EngStrokeAndFillPath(d, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
  });
}

// The engine draws synchronously into engine-managed memory: nothing is ever pending.
void DrvSynchronize(DHPDEV, RECTL*) {}

void DrvSynchronizeSurface(SURFOBJ*, RECTL*, FLONG) {}
