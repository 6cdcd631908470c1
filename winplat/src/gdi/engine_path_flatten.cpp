// Bézier flattening by uniform subdivision. For n equal steps in t the chord error of a cubic is at
// most max|B''| / (8 n^2), and |B''| <= 6 max(|p0 - 2p1 + p2|, |p1 - 2p2 + p3|); n follows from that
// bound, leaving one FIX unit of the tolerance for rounding each point to the FIX grid.
#include <algorithm>
#include <cmath>

#include "gdi/engine_path.h"

namespace winplat::engine {
namespace {

constexpr int kMaxSteps = 4096;  // coordinates near the FIX range end; the bound is then exceeded

double second_difference(POINTFIX a, POINTFIX b, POINTFIX c) {
  return std::hypot(double(a.x) - 2.0 * b.x + c.x, double(a.y) - 2.0 * b.y + c.y);
}

int steps_for(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3) {
  double m = 6.0 * std::max(second_difference(p0, p1, p2), second_difference(p1, p2, p3));
  double n = std::ceil(std::sqrt(m / (8.0 * (kFlattenTolerance - 1.0))));
  return std::clamp(int(n), 1, kMaxSteps);
}

}  // namespace

void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>& out) {
  int n = steps_for(p0, p1, p2, p3);
  for (int i = 1; i < n; ++i) {
    double t = double(i) / n, u = 1.0 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back(POINTFIX{FIX(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                           FIX(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))});
  }
  out.push_back(p3);
}

}  // namespace winplat::engine
