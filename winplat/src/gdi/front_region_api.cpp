// Regions and clipping: CreateRectRgn, CombineRgn, GetRgnBox, SelectClipRgn, IntersectClipRect,
// GetClipBox, and the region fills FillRgn/PaintRgn (DrvPaint, or EngPaint when not hooked).
#include <windows.h>
#include <wingdi.h>

#include "base/api_edge.h"
#include "gdi/front_region.h"
#include "gdi/front_target.h"

using namespace winplat::front;
using winplat::EngineClip;

namespace {

std::vector<RECTL> rect_region(LONG l, LONG t, LONG r, LONG b) {
  RECTL x = Ordered(l, t, r, b);
  if (x.left == x.right || x.top == x.bottom) return {};
  return {x};
}

// The region's part the DC shows: inside the surface and the DC's clip.
std::vector<RECTL> visible(const Dc& dc, const Target& t, const std::vector<RECTL>& region) {
  std::vector<RECTL> seen = IntersectAll(region, {t.bounds});
  return dc.s.has_clip ? IntersectAll(seen, dc.s.clip) : seen;
}

BOOL paint(HDC hdc, HRGN hrgn, const Brush* brush) {
  auto dc = FindDc(hdc);
  auto rgn = FindKind(hrgn, Kind::kRegion);
  if (!dc || !rgn) return FALSE;
  std::lock_guard g(dc->lock);
  Target t = TargetOf(*dc);
  if (!t.so) return FALSE;
  std::vector<RECTL> parts = visible(*dc, t, rgn->region);
  if (parts.empty()) return TRUE;
  EngineClip clip = parts.size() == 1 ? EngineClip::Rect(parts[0]) : EngineClip::Region(parts);
  DrawBrush b(brush ? *brush : dc->s.brush.object->brush, t, dc->s.bk);
  if (!b.get()) return TRUE;  // a null brush paints nothing
  POINTL org{dc->s.brush_org.x, dc->s.brush_org.y};
  MIX mix = brush ? MixOf(R2_COPYPEN) : MixOf(dc->s.rop2);
  if (auto f = t.hooked<PFN_DrvPaint>(INDEX_DrvPaint, HOOK_PAINT)) return f(t.so, clip.get(), b.get(), &org, mix);
  return EngPaint(t.engine_so, clip.get(), b.get(), &org, mix);
}

}  // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  return winplat::edge::call("CreateRectRgn", nullptr, [&]() -> HRGN {
    auto o = std::make_shared<Object>();
    o->kind = Kind::kRegion;
    o->region = rect_region(x1, y1, x2, y2);
    return static_cast<HRGN>(Insert(std::move(o)));
  });
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
  return winplat::edge::call("CreateRectRgnIndirect", nullptr, [&]() -> HRGN {
  if (!lprect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
  });
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  return winplat::edge::call("CombineRgn", 0, [&]() -> int {
  auto dst = FindKind(hrgnDst, Kind::kRegion);
  auto a = FindKind(hrgnSrc1, Kind::kRegion);
  auto b = iMode == RGN_COPY ? a : FindKind(hrgnSrc2, Kind::kRegion);
  if (!dst || !a || !b) return ERROR;
  if (iMode < RGN_AND || iMode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  dst->region = iMode == RGN_COPY ? a->region : Combine(a->region, b->region, iMode);
  return RegionType(dst->region);
  });
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  return winplat::edge::call("GetRgnBox", 0, [&]() -> int {
  auto rgn = FindKind(hrgn, Kind::kRegion);
  if (!rgn || !lprc) return ERROR;
  RECTL b = BoundsOf(rgn->region);
  *lprc = RECT{b.left, b.top, b.right, b.bottom};
  return RegionType(rgn->region);
  });
}

// The DC keeps a copy; NULL removes the clip.
int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  return winplat::edge::call("SelectClipRgn", 0, [&]() -> int {
  auto dc = FindDc(hdc);
  auto rgn = hrgn ? FindKind(hrgn, Kind::kRegion) : nullptr;
  if (!dc || (hrgn && !rgn)) return ERROR;
  std::lock_guard g(dc->lock);
  dc->s.has_clip = rgn != nullptr;
  dc->s.clip = rgn ? rgn->region : std::vector<RECTL>{};
  return rgn ? RegionType(rgn->region) : SIMPLEREGION;
  });
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return winplat::edge::call("IntersectClipRect", 0, [&]() -> int {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  std::lock_guard g(dc->lock);
  std::vector<RECTL> r = rect_region(left, top, right, bottom);
  dc->s.clip = dc->s.has_clip ? IntersectAll(dc->s.clip, r) : r;
  dc->s.has_clip = true;
  return RegionType(dc->s.clip);
  });
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  return winplat::edge::call("GetClipBox", 0, [&]() -> int {
  auto dc = FindDc(hdc);
  if (!dc || !lprect) return ERROR;
  std::lock_guard g(dc->lock);
  Target t = TargetOf(*dc);
  std::vector<RECTL> seen = t.so ? std::vector<RECTL>{t.bounds} : std::vector<RECTL>{};
  if (dc->s.has_clip) seen = IntersectAll(seen, dc->s.clip);
  RECTL b = BoundsOf(seen);
  *lprect = RECT{b.left, b.top, b.right, b.bottom};
  return RegionType(seen);
  });
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  return winplat::edge::call("FillRgn", FALSE, [&]() -> BOOL {
  auto brush = FindKind(hbr, Kind::kBrush);
  if (!brush) return FALSE;
  return paint(hdc, hrgn, &brush->brush);
  });
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn) {
  return winplat::edge::call("PaintRgn", FALSE, [&]() -> BOOL { return paint(hdc, hrgn, nullptr); });
}
