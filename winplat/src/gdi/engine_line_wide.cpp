// Wide geometric strokes as an outline to fill. Joins are always drawn round (a miter or bevel join is
// covered by the round one, slightly fuller at sharp corners).
#include <algorithm>
#include <cmath>

#include "gdi/engine_line.h"

namespace winplat::engine {
namespace {

constexpr int kRoundSides = 16;

struct Vec {
  double x, y;
};

POINTFIX to_fix(Vec v) { return POINTFIX{FIX(std::lround(v.x)), FIX(std::lround(v.y))}; }
Vec to_vec(POINTFIX p) { return Vec{double(p.x), double(p.y)}; }

// Positive signed area in device space (y down) for a clockwise-on-screen polygon.
double signed_area(const std::vector<POINTFIX>& pts) {
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    auto p = pts[i], q = pts[(i + 1) % pts.size()];
    a += double(p.x) * q.y - double(q.x) * p.y;
  }
  return a;
}

void add_polygon(std::vector<Polyline>& out, std::vector<POINTFIX> pts) {
  if (signed_area(pts) < 0) std::reverse(pts.begin(), pts.end());
  out.push_back(Polyline{std::move(pts), true});
}

void add_disc(std::vector<Polyline>& out, Vec c, double r) {
  std::vector<POINTFIX> pts;
  for (int i = 0; i < kRoundSides; ++i) {
    double a = 2 * M_PI * i / kRoundSides;
    pts.push_back(to_fix(Vec{c.x + r * std::cos(a), c.y + r * std::sin(a)}));
  }
  add_polygon(out, std::move(pts));
}

// The band of a segment, lengthened by `ext_a` / `ext_b` at its ends.
void add_band(std::vector<Polyline>& out, Vec a, Vec b, double r, double ext_a, double ext_b) {
  double len = std::hypot(b.x - a.x, b.y - a.y);
  if (len == 0) return;
  Vec u{(b.x - a.x) / len, (b.y - a.y) / len}, n{-u.y * r, u.x * r};
  Vec a2{a.x - u.x * ext_a, a.y - u.y * ext_a}, b2{b.x + u.x * ext_b, b.y + u.y * ext_b};
  add_polygon(out, {to_fix({a2.x + n.x, a2.y + n.y}), to_fix({b2.x + n.x, b2.y + n.y}),
                    to_fix({b2.x - n.x, b2.y - n.y}), to_fix({a2.x - n.x, a2.y - n.y})});
}

}  // namespace

std::vector<Polyline> WideStrokeOutline(const std::vector<Polyline>& figures, double width, ULONG end_cap) {
  std::vector<Polyline> out;
  double r = width * FIX_ONE / 2;
  for (const auto& f : figures) {
    auto& p = f.points;
    size_t n = p.size(), segments = f.closed ? n : n - 1;
    if (n < 2) continue;
    for (size_t i = 0; i < segments; ++i) {
      bool first = !f.closed && i == 0, last = !f.closed && i + 1 == segments;
      double ext_a = first && end_cap == ENDCAP_SQUARE ? r : 0, ext_b = last && end_cap == ENDCAP_SQUARE ? r : 0;
      add_band(out, to_vec(p[i]), to_vec(p[(i + 1) % n]), r, ext_a, ext_b);
    }
    for (size_t i = 0; i < n; ++i) {
      bool end = !f.closed && (i == 0 || i + 1 == n);
      if (!end || end_cap == ENDCAP_ROUND) add_disc(out, to_vec(p[i]), r);
    }
  }
  return out;
}

}  // namespace winplat::engine
