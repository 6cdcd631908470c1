// EngGradientFill: rectangles shaded from one vertex colour to the other across (RECT_H) or down
// (RECT_V), the first and last pixel carrying the vertex colours; triangles shaded by the barycentric
// weights of the pixel, edges included. Colours reach 1 bpp destinations halftoned from the dither
// origin.
#include <winplat/api/ddi_blt.h>

#include <algorithm>

#include "base/api_edge.h"
#include "gdi/engine_blt_clip.h"
#include "gdi/engine_halftone.h"
#include "gdi/engine_record.h"

namespace winplat::engine {
namespace {

struct Shade {
  double r, g, b;
};
Shade shade_of(const TRIVERTEX& v) { return Shade{v.Red / 256.0, v.Green / 256.0, v.Blue / 256.0}; }
COLORREF rgb_of(const Shade& s) {
  auto c = [](double v) { return BYTE(std::clamp(v + 0.5, 0.0, 255.0)); };
  return RGB(c(s.r), c(s.g), c(s.b));
}
Shade lerp(const Shade& a, const Shade& b, double t) {
  return Shade{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Target {
  const Pixels& px;
  std::vector<RECTL> clips;
  ColourWriter colour;
  template <class F>  // f(x, y) -> optional shade
  void paint(const RECTL& box, F&& f) {
    for (const RECTL& c : clips) {
      RECTL r = Intersect(c, box);
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
          if (auto s = f(x, y)) px.set(x, y, colour(rgb_of(*s), x, y) & px.value_mask());
    }
  }
};

void fill_rect(Target& t, const TRIVERTEX& a, const TRIVERTEX& b, bool vertical) {
  RECTL box = Ordered(RECTL{a.x, a.y, b.x, b.y});
  LONG from = vertical ? a.y : a.x, to = vertical ? b.y : b.x;
  // The pixels run from the vertex at `from` towards the other one.
  LONG first = std::min(from, to), last = std::max(from, to) - 1;
  t.paint(box, [&](LONG x, LONG y) -> std::optional<Shade> {
    LONG p = vertical ? y : x;
    double along = last > first ? double(p - first) / double(last - first) : 0.0;
    return lerp(shade_of(a), shade_of(b), from <= to ? along : 1.0 - along);
  });
}

void fill_triangle(Target& t, const TRIVERTEX& a, const TRIVERTEX& b, const TRIVERTEX& c) {
  int64_t area = (int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
  if (area == 0) return;
  RECTL box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}) + 1,
            std::max({a.y, b.y, c.y}) + 1};
  auto edge = [](const TRIVERTEX& p, const TRIVERTEX& q, LONG x, LONG y) {
    return (int64_t(q.x) - p.x) * (int64_t(y) - p.y) - (int64_t(q.y) - p.y) * (int64_t(x) - p.x);
  };
  Shade sa = shade_of(a), sb = shade_of(b), sc = shade_of(c);
  t.paint(box, [&](LONG x, LONG y) -> std::optional<Shade> {
    int64_t wa = edge(b, c, x, y), wb = edge(c, a, x, y), wc = edge(a, b, x, y);
    if (area < 0) wa = -wa, wb = -wb, wc = -wc;
    if (wa < 0 || wb < 0 || wc < 0) return std::nullopt;
    double n = double(area < 0 ? -area : area);
    return Shade{(sa.r * wa + sb.r * wb + sc.r * wc) / n, (sa.g * wa + sb.g * wb + sc.g * wc) / n,
                 (sa.b * wa + sb.b * wb + sc.b * wc) / n};
  });
}

bool gradient_fill(SURFOBJ* so, CLIPOBJ* clip, XLATEOBJ* xlo, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm,
                   const RECTL* extents, const POINTL* dither_org, ULONG mode) {
  auto px = Pixels::Of(so);
  bool rects = mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V;
  if (!px || !v || (nm && !mesh) || (!rects && mode != GRADIENT_FILL_TRIANGLE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  RECTL limit = extents ? Intersect(*extents, px->bounds()) : px->bounds();
  Target t{*px, IsEmpty(limit) ? std::vector<RECTL>{} : ClipRects(clip, limit),
           ColourWriter(*px, DestPalette(xlo).value_or(PaletteDesc::Default(px->format)),
                        dither_org ? *dither_org : POINTL{0, 0})};
  auto* r = static_cast<const GRADIENT_RECT*>(mesh);
  auto* tri = static_cast<const GRADIENT_TRIANGLE*>(mesh);
  for (ULONG i = 0; i < nm; ++i) {
    bool ok = rects ? r[i].UpperLeft < nv && r[i].LowerRight < nv
                    : tri[i].Vertex1 < nv && tri[i].Vertex2 < nv && tri[i].Vertex3 < nv;
    if (!ok) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  for (ULONG i = 0; i < nm; ++i) {
    if (rects)
      fill_rect(t, v[r[i].UpperLeft], v[r[i].LowerRight], mode == GRADIENT_FILL_RECT_V);
    else
      fill_triangle(t, v[tri[i].Vertex1], v[tri[i].Vertex2], v[tri[i].Vertex3]);
  }
  Touch(so);
  return true;
}

}  // namespace
}  // namespace winplat::engine

BOOL WINAPI EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                            PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
  return winplat::edge::call("EngGradientFill", FALSE, [&]() -> BOOL {
  using namespace winplat::engine;
  RecordedCall rec("EngGradientFill", psoDest, [&](winplat::EngineCall& c) {
    c.clip = pco, c.xlate = pxlo, c.destRect = Copied(prclExtents), c.mode = ulMode;
  });
  return rec.Run([&] {
    return gradient_fill(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
  });
  });
}
