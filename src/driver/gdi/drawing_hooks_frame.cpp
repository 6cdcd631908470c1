#include "driver/gdi/drawing_hooks_frame.h"

#include <winplat/api/ddi_blt.h>

#include "driver/gdi/document_state.h"
#include "driver/gdi/surface_access.h"

namespace {

constexpr ULONG kBlack = 0x000000;
constexpr ULONG kWhite = 0xFFFFFF;

bool BandDrawnNow(const PDEV* p) {
  INT32 flags = CurrentBandEntry(p).flags;
  return (flags & kBandOrdinary) && !(flags & (kBandRepeated | kBandLooping));
}

}  // namespace

HookTarget EnterDrawingHook(SURFOBJ* pso) {
  auto* p = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
  if (!IsValidPdev(p)) return {HookRoute::kEngineAsGiven, nullptr, pso};
  if (!BandDrawnNow(p)) return {HookRoute::kDrawNothing, p, nullptr};
  return {HookRoute::kBandBitmap, p, DrawingTarget(pso, nullptr)};
}

int GreyLevel(ULONG rgb) {
  ULONG r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  return static_cast<int>((5 * r + 9 * g + 2 * b) / 16);
}

std::optional<int> BrushGrey(BRUSHOBJ* pbo) {
  if (!pbo) return std::nullopt;
  void* r = pbo->pvRbrush;
  if (!r && (pbo->iSolidColor == kNotSolid || pbo->iSolidColor < 2)) r = BRUSHOBJ_pvGetRbrush(pbo);
  if (!r) return std::nullopt;
  const auto* rb = static_cast<const REALIZED_BRUSH*>(r);
  if (!rb->valid) return std::nullopt;
  return rb->grey;
}

bool IsBlackWhiteSource(SURFOBJ* pso, XLATEOBJ* pxlo) {
  if (!pso || pso->iBitmapFormat != BMF_1BPP) return false;
  ULONG pal[2]{};
  if (XLATEOBJ_cGetPalette(pxlo, XO_SRCPALETTE, 2, pal) != 2) return false;
  return (pal[0] == kBlack && pal[1] == kWhite) || (pal[0] == kWhite && pal[1] == kBlack);
}

ULONG HookStretchMode(SURFOBJ* psoSrc, XLATEOBJ* pxlo, ULONG iMode) {
  return iMode != HALFTONE && IsBlackWhiteSource(psoSrc, pxlo) ? iMode : HALFTONE;
}

COLORADJUSTMENT* HookColorAdjustment(PDEV* p, COLORADJUSTMENT* pca) {
  return pca && (p->featureFlags & kFeatureCallerColorAdjust) ? pca : &p->gdiColorAdjustment;
}
