// PlgBlt, AlphaBlend, TransparentBlt and GradientFill: DrvPlgBlt / DrvAlphaBlend / DrvTransparentBlt /
// DrvGradientFill when hooked, else the engine.
#include <windows.h>
#include <wingdi.h>
#include <winplat/api/ddi_blt.h>

#include <algorithm>
#include <optional>

#include "base/api_edge.h"
#include "gdi/front_blit.h"

using namespace winplat::front;
using winplat::engine::EngineXlate;
using winplat::engine::PaletteDesc;

namespace {

bool invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// The source DC's bitmap; the source rectangle must lie in it (else ERROR_INVALID_PARAMETER).
std::optional<BlitSource> source_holding(HDC hdcSrc, const RECTL& r) {
  auto s = MemorySource(hdcSrc);
  if (!s) return std::nullopt;
  if (s->so && r.left >= 0 && r.top >= 0 && r.right <= s->so->sizlBitmap.cx && r.bottom <= s->so->sizlBitmap.cy)
    return s;
  invalid();
  return std::nullopt;
}

}  // namespace

BOOL WINAPI PlgBlt(HDC hdcDest, const POINT* lpPoint, HDC hdcSrc, int xSrc, int ySrc, int width, int height,
                   HBITMAP hbmMask, int xMask, int yMask) {
  return winplat::edge::call("PlgBlt", FALSE, [&]() -> BOOL {
  if (!lpPoint || width <= 0 || height <= 0) return invalid();
  auto src = MemorySource(hdcSrc);
  if (!src) return FALSE;
  std::shared_ptr<Object> mask = hbmMask ? FindKind(hbmMask, Kind::kBitmap) : nullptr;
  if (hbmMask && !mask) return FALSE;
  return DrawOnDc(hdcDest, [&](Dc& dc, const Target& t) {
    // The fourth corner completes the parallelogram; it bounds the clip but is not passed.
    POINT d{lpPoint[1].x + lpPoint[2].x - lpPoint[0].x, lpPoint[1].y + lpPoint[2].y - lpPoint[0].y};
    LONG l = std::min({lpPoint[0].x, lpPoint[1].x, lpPoint[2].x, d.x}),
         r = std::max({lpPoint[0].x, lpPoint[1].x, lpPoint[2].x, d.x});
    LONG tp = std::min({lpPoint[0].y, lpPoint[1].y, lpPoint[2].y, d.y}),
         b = std::max({lpPoint[0].y, lpPoint[1].y, lpPoint[2].y, d.y});
    auto clip = ClipFor(dc, t, RECTL{l, tp, r + 1, b + 1});
    if (!clip) return true;
    POINTFIX fx[3];
    for (int i = 0; i < 3; ++i) fx[i] = POINTFIX{LTOFX(lpPoint[i].x), LTOFX(lpPoint[i].y)};
    RECTL s{xSrc, ySrc, xSrc + width, ySrc + height};
    POINTL mpt{xMask, yMask}, org{dc.s.brush_org.x, dc.s.brush_org.y};
    SURFOBJ* msk = mask ? mask->bitmap->surface() : nullptr;
    EngineXlate xlo = EngineXlate::Between(src->palette, t.palette);
    COLORADJUSTMENT ca = dc.s.ca;
    ULONG mode = ULONG(dc.s.stretch);
    if (auto f = t.hooked<PFN_DrvPlgBlt>(INDEX_DrvPlgBlt, HOOK_PLGBLT))
      return f(t.so, src->so, msk, clip->get(), xlo.get(), &ca, &org, fx, &s, msk ? &mpt : nullptr, mode) != FALSE;
    return EngPlgBlt(t.engine_so, src->so, msk, clip->get(), xlo.get(), &ca, &org, fx, &s, msk ? &mpt : nullptr,
                     mode) != FALSE;
  });
  });
}

BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                       int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
  return winplat::edge::call("AlphaBlend", FALSE, [&]() -> BOOL {
  if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0 || ftn.BlendOp != AC_SRC_OVER) return invalid();
  RECTL s{xoriginSrc, yoriginSrc, xoriginSrc + wSrc, yoriginSrc + hSrc};
  auto src = source_holding(hdcSrc, s);
  if (!src) return FALSE;
  return DrawOnDc(hdcDest, [&](Dc& dc, const Target& t) {
    RECTL d{xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest};
    auto clip = ClipFor(dc, t, d);
    if (!clip || !wDest || !hDest) return true;
    EngineXlate xlo = EngineXlate::Between(src->palette, t.palette);
    BLENDOBJ blend{ftn};
    if (auto f = t.hooked<PFN_DrvAlphaBlend>(INDEX_DrvAlphaBlend, HOOK_ALPHABLEND))
      return f(t.so, src->so, clip->get(), xlo.get(), &d, &s, &blend) != FALSE;
    return EngAlphaBlend(t.engine_so, src->so, clip->get(), xlo.get(), &d, &s, &blend) != FALSE;
  });
  });
}

// The transparent colour reaches the driver as the source's own pixel value.
BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                           int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
  return winplat::edge::call("TransparentBlt", FALSE, [&]() -> BOOL {
  if (wDest <= 0 || hDest <= 0 || wSrc <= 0 || hSrc <= 0) return invalid();
  RECTL s{xoriginSrc, yoriginSrc, xoriginSrc + wSrc, yoriginSrc + hSrc};
  auto src = source_holding(hdcSrc, s);
  if (!src) return FALSE;
  return DrawOnDc(hdcDest, [&](Dc& dc, const Target& t) {
    RECTL d{xoriginDest, yoriginDest, xoriginDest + wDest, yoriginDest + hDest};
    auto clip = ClipFor(dc, t, d);
    if (!clip) return true;
    EngineXlate xlo = EngineXlate::Between(src->palette, t.palette);
    ULONG trans = src->palette.FromRgb(crTransparent);
    if (auto f = t.hooked<PFN_DrvTransparentBlt>(INDEX_DrvTransparentBlt, HOOK_TRANSPARENTBLT))
      return f(t.so, src->so, clip->get(), xlo.get(), &d, &s, trans, 0) != FALSE;
    return EngTransparentBlt(t.engine_so, src->so, clip->get(), xlo.get(), &d, &s, trans, 0) != FALSE;
  });
  });
}

// Vertex colours are 16 bits a channel; the XLATEOBJ takes RGB colours to the device's pixel values.
BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode) {
  return winplat::edge::call("GradientFill", FALSE, [&]() -> BOOL {
  if (!pVertex || !nVertex || !pMesh || ulMode > GRADIENT_FILL_TRIANGLE) return invalid();
  ULONG per = ulMode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
  const auto* idx = static_cast<const ULONG*>(pMesh);
  for (ULONG i = 0; i < nMesh * per; ++i)
    if (idx[i] >= nVertex) return invalid();
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    RECTL ext{pVertex[0].x, pVertex[0].y, pVertex[0].x, pVertex[0].y};
    for (ULONG i = 1; i < nVertex; ++i)
      ext = RECTL{std::min(ext.left, pVertex[i].x), std::min(ext.top, pVertex[i].y), std::max(ext.right, pVertex[i].x),
                  std::max(ext.bottom, pVertex[i].y)};
    auto clip = ClipFor(dc, t, RECTL{ext.left, ext.top, ext.right + 1, ext.bottom + 1});
    if (!clip || !nMesh) return true;
    EngineXlate xlo = EngineXlate::Between(PaletteDesc::Of(PAL_RGB), t.palette);
    POINTL org{dc.s.brush_org.x, dc.s.brush_org.y};
    if (auto f = t.hooked<PFN_DrvGradientFill>(INDEX_DrvGradientFill, HOOK_GRADIENTFILL))
      return f(t.so, clip->get(), xlo.get(), pVertex, nVertex, pMesh, nMesh, &ext, &org, ulMode) != FALSE;
    return EngGradientFill(t.engine_so, clip->get(), xlo.get(), pVertex, nVertex, pMesh, nMesh, &ext, &org, ulMode) !=
           FALSE;
  });
  });
}
