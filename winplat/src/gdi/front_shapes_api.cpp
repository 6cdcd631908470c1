// LineTo, Polyline, Polygon, PolyBezier, Rectangle, Ellipse, and GetPixel/SetPixel on memory DCs.
#include <windows.h>
#include <wingdi.h>

#include "base/api_edge.h"
#include "gdi/engine_pixels.h"
#include "gdi/front_blit.h"
#include "gdi/front_shapes.h"

using namespace winplat::front;

namespace {

bool bad_points(const POINT* pts, DWORD n, DWORD least) {
  if (pts && n >= least) return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

// The pixel of a memory DC's bitmap; nullopt for printer DCs and points outside.
std::optional<winplat::engine::Pixels> pixels_at(Dc& dc, int x, int y) {
  if (dc.printer) return std::nullopt;
  auto px = winplat::engine::Pixels::Of(dc.s.bitmap.object->bitmap->surface());
  if (!px || x < 0 || y < 0 || x >= px->size.cx || y >= px->size.cy) return std::nullopt;
  return px;
}

}  // namespace

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  return winplat::edge::call("LineTo", FALSE, [&]() -> BOOL {
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    POINT from = dc.s.pos;
    dc.s.pos = POINT{x, y};
    return DrawLine(dc, t, from, POINT{x, y});
  });
  });
}

BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt) {
  return winplat::edge::call("Polyline", FALSE, [&]() -> BOOL {
  if (bad_points(apt, DWORD(std::max(cpt, 0)), 2)) return FALSE;
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    if (cpt == 2) return DrawLine(dc, t, apt[0], apt[1]);
    Figure f;
    AddPolyline(f, std::span(apt, size_t(cpt)), false);
    return DrawFigure(dc, t, f, true, false);
  });
  });
}

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt) {
  return winplat::edge::call("Polygon", FALSE, [&]() -> BOOL {
  if (bad_points(apt, DWORD(std::max(cpt, 0)), 2)) return FALSE;
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    Figure f;
    AddPolyline(f, std::span(apt, size_t(cpt)), true);
    return DrawFigure(dc, t, f, true, true);
  });
  });
}

BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt) {
  return winplat::edge::call("PolyBezier", FALSE, [&]() -> BOOL {
  if (bad_points(apt, cpt, 4) || (cpt - 1) % 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    Figure f;
    AddBeziers(f, std::span(apt, size_t(cpt)));
    return DrawFigure(dc, t, f, true, false);
  });
  });
}

// The outline runs through the last column and row inside the box; with a null pen the interior is
// one pixel narrower and shorter, and a solid brush under R2_COPYPEN is a pattern copy.
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return winplat::edge::call("Rectangle", FALSE, [&]() -> BOOL {
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    RECTL r = Ordered(left, top, right, bottom);
    bool pen = dc.s.pen.object && dc.s.pen.object->pen.style != PS_NULL;
    if (!pen && dc.s.rop2 == R2_COPYPEN) {
      RECTL inside{r.left, r.top, r.right - 1, r.bottom - 1};
      if (dc.s.brush.object->brush.style == BS_NULL) return true;
      return Blit(dc, t, BlitSource{}, inside, inside, PATCOPY);
    }
    Figure f;
    POINT pts[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    AddPolyline(f, pts, true);
    return DrawFigure(dc, t, f, true, true);
  });
  });
}

// Four Béziers through the ends of the box's axes (the usual 0.5523 control-point distance).
BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return winplat::edge::call("Ellipse", FALSE, [&]() -> BOOL {
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    RECTL r = Ordered(left, top, right - 1, bottom - 1);
    LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    LONG kx = LONG((r.right - r.left) / 2.0 * 0.5523 + 0.5), ky = LONG((r.bottom - r.top) / 2.0 * 0.5523 + 0.5);
    POINT pts[] = {{r.right, cy},     {r.right, cy + ky}, {cx + kx, r.bottom}, {cx, r.bottom},   {cx - kx, r.bottom},
                   {r.left, cy + ky}, {r.left, cy},       {r.left, cy - ky},   {cx - kx, r.top}, {cx, r.top},
                   {cx + kx, r.top},  {r.right, cy - ky}, {r.right, cy}};
    Figure f;
    AddBeziers(f, pts);
    f.path.CloseFigure();
    return DrawFigure(dc, t, f, true, true);
  });
  });
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  return winplat::edge::call("GetPixel", CLR_INVALID, [&]() -> COLORREF {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  std::lock_guard g(dc->lock);
  auto px = pixels_at(*dc, x, y);
  if (!px) return CLR_INVALID;
  return dc->s.bitmap.object->bitmap->palette.ToRgb(px->get(x, y));
  });
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  return winplat::edge::call("SetPixel", static_cast<COLORREF>(-1), [&]() -> COLORREF {
  auto dc = FindDc(hdc);
  if (!dc) return COLORREF(-1);
  std::lock_guard g(dc->lock);
  auto px = pixels_at(*dc, x, y);
  if (!px) return COLORREF(-1);
  const auto& palette = dc->s.bitmap.object->bitmap->palette;
  ULONG v = palette.FromRgb(color);
  px->set(x, y, v);
  return palette.ToRgb(v);
  });
}
