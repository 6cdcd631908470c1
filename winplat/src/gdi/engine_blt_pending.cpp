// Drawing services whose rasteriser is not in the engine yet: each fails as an engine without the
// operation does, so a driver's hook sees FALSE and the call has no effect.
#include <winddi.h>

namespace {
BOOL not_yet() {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
}  // namespace

BOOL WINAPI EngBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*,
                      ROP4) {
  return not_yet();
}
BOOL WINAPI EngCopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) { return not_yet(); }
BOOL WINAPI EngStretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                          POINTL*, ULONG) {
  return not_yet();
}
BOOL WINAPI EngStretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                             RECTL*, POINTL*, ULONG, BRUSHOBJ*, ROP4) {
  return not_yet();
}
BOOL WINAPI EngPlgBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, POINTFIX*, RECTL*,
                      POINTL*, ULONG) {
  return not_yet();
}
BOOL WINAPI EngAlphaBlend(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, BLENDOBJ*) { return not_yet(); }
BOOL WINAPI EngGradientFill(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, TRIVERTEX*, ULONG, PVOID, ULONG, RECTL*, POINTL*, ULONG) {
  return not_yet();
}
BOOL WINAPI EngTransparentBlt(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, ULONG, ULONG) {
  return not_yet();
}
PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ*, ULONG) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return nullptr;
}
PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) { return pbo ? pbo->pvRbrush : nullptr; }
ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ*, ULONG, ULONG, ULONG*) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}
