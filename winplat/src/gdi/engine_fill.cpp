// Scan conversion with exact integer crossings: for each pixel row the crossing of every edge with the
// row's centre line becomes the first pixel column at or right of it.
#include "gdi/engine_fill.h"

#include <algorithm>

namespace winplat::engine {
namespace {

struct Edge {
  int64_t x0, y0, x1, y1;  // y0 < y1, FIX
  int dir;                 // +1 downwards, -1 upwards
};

__int128 ceil_div(__int128 a, __int128 b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

std::vector<Edge> edges_of(const std::vector<Polyline>& figures) {
  std::vector<Edge> edges;
  for (const auto& f : figures) {
    size_t n = f.points.size();
    for (size_t i = 0; n > 1 && i < n; ++i) {
      POINTFIX a = f.points[i], b = f.points[(i + 1) % n];
      if (a.y == b.y) continue;
      if (a.y < b.y)
        edges.push_back({a.x, a.y, b.x, b.y, 1});
      else
        edges.push_back({b.x, b.y, a.x, a.y, -1});
    }
  }
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  return edges;
}

// First pixel column whose centre lies at or right of the edge at height `y` (FIX).
LONG first_column(const Edge& e, int64_t y) {
  __int128 den = e.y1 - e.y0, num = __int128(y - e.y0) * (e.x1 - e.x0) + __int128(e.x0) * den;
  return LONG(ceil_div(num, den * FIX_ONE));
}

struct Crossing {
  LONG x;
  int dir;
};

// The row's spans [left, right) under the fill rule, within [lo, hi).
void row_spans(std::vector<Crossing>& xs, FLONG mode, LONG lo, LONG hi, std::vector<std::pair<LONG, LONG>>& spans) {
  std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
  spans.clear();
  int wind = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    wind += mode == FP_WINDINGMODE ? xs[i].dir : 1;
    bool inside = mode == FP_WINDINGMODE ? wind != 0 : (wind & 1) != 0;
    LONG l = std::max(xs[i].x, lo), r = std::min(xs[i + 1].x, hi);
    if (!inside || l >= r) continue;
    if (!spans.empty() && spans.back().second == l)
      spans.back().second = r;
    else
      spans.emplace_back(l, r);
  }
}

}  // namespace

std::vector<RECTL> ScanFill(const std::vector<Polyline>& figures, FLONG mode, const RECTL& limit) {
  std::vector<RECTL> out;
  auto edges = edges_of(figures);
  if (edges.empty() || limit.left >= limit.right) return out;
  int64_t top = std::max<int64_t>(limit.top, ceil_div(edges.front().y0, FIX_ONE));
  int64_t lowest = edges.front().y1;
  for (const auto& e : edges) lowest = std::max(lowest, e.y1);
  int64_t bottom = std::min<int64_t>(limit.bottom, ceil_div(lowest, FIX_ONE));
  std::vector<Crossing> xs;
  std::vector<std::pair<LONG, LONG>> spans, previous;
  size_t open_from = 0;  // the previous row's rectangles, still growing downwards
  for (int64_t row = top; row < bottom; ++row) {
    int64_t y = row * FIX_ONE;
    xs.clear();
    for (size_t i = 0; i < edges.size() && edges[i].y0 <= y; ++i)
      if (y < edges[i].y1) xs.push_back({first_column(edges[i], y), edges[i].dir});
    row_spans(xs, mode, limit.left, limit.right, spans);
    if (spans == previous && !spans.empty()) {
      for (size_t i = open_from; i < out.size(); ++i) out[i].bottom = LONG(row + 1);
      continue;
    }
    open_from = out.size();
    for (auto [l, r] : spans) out.push_back(RECTL{l, LONG(row), r, LONG(row + 1)});
    previous = spans;
  }
  return out;
}

RECTL DrawLimit(const SURFOBJ* pso, const CLIPOBJ* pco) {
  RECTL r{0, 0, pso->sizlBitmap.cx, pso->sizlBitmap.cy};
  if (pco && pco->iDComplexity != DC_TRIVIAL) {
    r.left = std::max(r.left, pco->rclBounds.left);
    r.top = std::max(r.top, pco->rclBounds.top);
    r.right = std::min(r.right, pco->rclBounds.right);
    r.bottom = std::min(r.bottom, pco->rclBounds.bottom);
  }
  return r;
}

}  // namespace winplat::engine
