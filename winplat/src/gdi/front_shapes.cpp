#include "gdi/front_shapes.h"

#include <winplat/api/ddi_path.h>

#include <algorithm>

namespace winplat::front {
namespace {

POINTFIX fix(POINT p) { return POINTFIX{LTOFX(p.x), LTOFX(p.y)}; }

void widen(RECTL& b, POINT p, bool first) {
  if (first) b = RECTL{p.x, p.y, p.x + 1, p.y + 1};
  b = RECTL{std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x + 1), std::max(b.bottom, p.y + 1)};
}

bool has_pen(const Dc& dc) { return dc.s.pen.object && dc.s.pen.object->pen.style != PS_NULL; }

// Dash patterns of the cosmetic pen styles in pixels, on first.
struct Dashes {
  UINT style;
  ULONG count;
  FLOAT_LONG lengths[6];
};
const Dashes kDashes[] = {
    {PS_DASH, 2, {{.l = 18}, {.l = 6}}},
    {PS_DOT, 2, {{.l = 3}, {.l = 3}}},
    {PS_DASHDOT, 4, {{.l = 9}, {.l = 6}, {.l = 3}, {.l = 6}}},
    {PS_DASHDOTDOT, 6, {{.l = 9}, {.l = 3}, {.l = 3}, {.l = 3}, {.l = 3}, {.l = 3}}},
};

LINEATTRS attrs_of(const Pen& pen) {
  LINEATTRS la{};
  la.iJoin = JOIN_ROUND;
  la.iEndCap = ENDCAP_ROUND;
  for (const Dashes& d : kDashes)
    if (d.style == pen.style && pen.width <= 1) {
      la.fl |= LA_STYLED;
      la.cstyle = d.count;
      la.pstyle = const_cast<FLOAT_LONG*>(d.lengths);
    }
  if (pen.width > 1) {
    la.fl = LA_GEOMETRIC;
    la.elWidth.e = FLOATL(pen.width);
  } else {
    la.elWidth.l = 1;
  }
  return la;
}

struct PathCall {
  const Target& t;
  PATHOBJ* po;
  CLIPOBJ* clip;
  BRUSHOBJ* pen;
  BRUSHOBJ* brush;
  LINEATTRS* la;
  POINTL* org;
  MIX mix;
  FLONG fill_mode;
};

BOOL stroke(PathCall& c) {
  if (auto f = c.t.hooked<PFN_DrvStrokePath>(INDEX_DrvStrokePath, HOOK_STROKEPATH))
    return f(c.t.so, c.po, c.clip, nullptr, c.pen, c.org, c.la, c.mix);
  return EngStrokePath(c.t.engine_so, c.po, c.clip, nullptr, c.pen, c.org, c.la, c.mix);
}

BOOL fill(PathCall& c) {
  if (auto f = c.t.hooked<PFN_DrvFillPath>(INDEX_DrvFillPath, HOOK_FILLPATH))
    return f(c.t.so, c.po, c.clip, c.brush, c.org, c.mix, c.fill_mode);
  return EngFillPath(c.t.engine_so, c.po, c.clip, c.brush, c.org, c.mix, c.fill_mode);
}

BOOL stroke_and_fill(PathCall& c) {
  if (auto f = c.t.hooked<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH))
    return f(c.t.so, c.po, c.clip, nullptr, c.pen, c.la, c.brush, c.org, c.mix, c.fill_mode);
  return fill(c) && stroke(c);
}

}  // namespace

void AddPolyline(Figure& f, std::span<const POINT> pts, bool closed) {
  bool first = f.bounds.right == f.bounds.left;
  for (size_t i = 0; i < pts.size(); ++i) {
    i == 0 ? f.path.MoveTo(fix(pts[i])) : f.path.LineTo(fix(pts[i]));
    widen(f.bounds, pts[i], first && i == 0);
  }
  if (closed) f.path.CloseFigure();
}

void AddBeziers(Figure& f, std::span<const POINT> pts) {
  bool first = f.bounds.right == f.bounds.left;
  f.path.MoveTo(fix(pts[0]));
  widen(f.bounds, pts[0], first);
  for (size_t i = 1; i + 2 < pts.size(); i += 3) {
    f.path.BezierTo(fix(pts[i]), fix(pts[i + 1]), fix(pts[i + 2]));
    for (size_t k = i; k < i + 3; ++k) widen(f.bounds, pts[k], false);
  }
}

bool DrawFigure(Dc& dc, const Target& t, Figure& f, bool do_stroke, bool do_fill) {
  do_stroke = do_stroke && has_pen(dc);
  do_fill = do_fill && dc.s.brush.object && dc.s.brush.object->brush.style != BS_NULL;
  if (!do_stroke && !do_fill) return true;
  LONG margin = do_stroke ? std::max<LONG>(1, dc.s.pen.object->pen.width) : 0;
  RECTL extent{f.bounds.left - margin, f.bounds.top - margin, f.bounds.right + margin, f.bounds.bottom + margin};
  auto clip = ClipFor(dc, t, extent);
  if (!clip) return true;
  std::optional<DrawBrush> pen, brush;
  if (do_stroke) pen.emplace(DrawBrush::Solid(dc.s.pen.object->pen.color, t));
  if (do_fill) brush.emplace(dc.s.brush.object->brush, t, dc.s.bk);
  LINEATTRS la = do_stroke ? attrs_of(dc.s.pen.object->pen) : LINEATTRS{};
  POINTL org{dc.s.brush_org.x, dc.s.brush_org.y};
  PathCall c{t,
             f.path.get(),
             clip->get(),
             pen ? pen->get() : nullptr,
             brush ? brush->get() : nullptr,
             &la,
             &org,
             MixOf(dc.s.rop2),
             FLONG(dc.s.fill_mode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE)};
  if (do_stroke && do_fill) return stroke_and_fill(c) != FALSE;
  return (do_stroke ? stroke(c) : fill(c)) != FALSE;
}

bool DrawLine(Dc& dc, const Target& t, POINT a, POINT b) {
  if (!has_pen(dc)) return true;
  const Pen& pen = dc.s.pen.object->pen;
  bool cosmetic = pen.width <= 1 && pen.style == PS_SOLID;
  auto line_to = t.hooked<PFN_DrvLineTo>(INDEX_DrvLineTo, HOOK_LINETO);
  bool stroke_hooked = t.hooked<PFN_DrvStrokePath>(INDEX_DrvStrokePath, HOOK_STROKEPATH) != nullptr;
  if (!cosmetic || (!line_to && stroke_hooked)) {
    Figure f;
    POINT pts[] = {a, b};
    AddPolyline(f, pts, false);
    return DrawFigure(dc, t, f, true, false);
  }
  RECTL bounds = Ordered(a.x, a.y, b.x, b.y);
  bounds.right += 1, bounds.bottom += 1;
  auto clip = ClipFor(dc, t, bounds);
  if (!clip) return true;
  DrawBrush brush = DrawBrush::Solid(pen.color, t);
  MIX mix = MixOf(dc.s.rop2);
  if (line_to) return line_to(t.so, clip->get(), brush.get(), a.x, a.y, b.x, b.y, &bounds, mix) != FALSE;
  return EngLineTo(t.engine_so, clip->get(), brush.get(), a.x, a.y, b.x, b.y, &bounds, mix) != FALSE;
}

}  // namespace winplat::front
