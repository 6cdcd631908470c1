#include "gdi/front_region.h"

#include <wingdi.h>

#include <algorithm>

#include "gdi/clip_region.h"

namespace winplat::front {
namespace {

// `a` minus `b`: up to four pieces around the overlap.
void subtract(const RECTL& a, const RECTL& b, std::vector<RECTL>& out) {
  if (b.left >= a.right || b.right <= a.left || b.top >= a.bottom || b.bottom <= a.top) {
    out.push_back(a);
    return;
  }
  if (b.top > a.top) out.push_back(RECTL{a.left, a.top, a.right, b.top});
  if (b.bottom < a.bottom) out.push_back(RECTL{a.left, b.bottom, a.right, a.bottom});
  LONG top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
  if (b.left > a.left) out.push_back(RECTL{a.left, top, b.left, bottom});
  if (b.right < a.right) out.push_back(RECTL{b.right, top, a.right, bottom});
}

std::vector<RECTL> minus(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
  std::vector<RECTL> pieces = a;
  for (const RECTL& cut : b) {
    std::vector<RECTL> next;
    for (const RECTL& p : pieces) subtract(p, cut, next);
    pieces = std::move(next);
  }
  return pieces;
}

}  // namespace

std::vector<RECTL> IntersectAll(const std::vector<RECTL>& a, const std::vector<RECTL>& b) {
  std::vector<RECTL> out;
  for (const RECTL& x : a)
    for (const RECTL& y : b) {
      RECTL r{std::max(x.left, y.left), std::max(x.top, y.top), std::min(x.right, y.right),
              std::min(x.bottom, y.bottom)};
      if (r.left < r.right && r.top < r.bottom) out.push_back(r);
    }
  return gdi::normalise_region(out);
}

std::vector<RECTL> Combine(const std::vector<RECTL>& a, const std::vector<RECTL>& b, int mode) {
  std::vector<RECTL> out;
  switch (mode) {
    case RGN_AND:
      return IntersectAll(a, b);
    case RGN_OR:
      out = a, out.insert(out.end(), b.begin(), b.end());
      break;
    case RGN_DIFF:
      out = minus(a, b);
      break;
    case RGN_XOR: {
      out = minus(a, b);
      std::vector<RECTL> other = minus(b, a);
      out.insert(out.end(), other.begin(), other.end());
      break;
    }
    default:
      out = a;
      break;
  }
  return gdi::normalise_region(out);
}

int RegionType(const std::vector<RECTL>& r) {
  return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECTL BoundsOf(const std::vector<RECTL>& r) {
  if (r.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = r[0];
  for (const RECTL& x : r)
    b = RECTL{std::min(b.left, x.left), std::min(b.top, x.top), std::max(b.right, x.right),
              std::max(b.bottom, x.bottom)};
  return b;
}

}  // namespace winplat::front
