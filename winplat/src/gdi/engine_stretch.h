// Stretching a source rectangle onto a destination rectangle: the column and row mapping shared by
// EngStretchBlt(ROP) and the halftoner.
#pragma once
#include <winddi.h>

#include <vector>

#include "gdi/engine_blt_clip.h"
#include "gdi/engine_pixels.h"

namespace winplat::engine {

// The source cells of each destination pixel along one axis. Destination pixel i (0 .. |dst extent|,
// from the lower coordinate) shows source [first, last) (absolute source coordinates): the one pixel
// under its centre when enlarging, all pixels it covers when shrinking. A destination extent whose
// sign differs from the source's mirrors the axis.
struct AxisCell {
  LONG first, last;
  LONG centre;  // the source pixel under the destination pixel's centre
};
std::vector<AxisCell> MapAxis(LONG dst_from, LONG dst_to, LONG src_from, LONG src_to);

// Calls visit(x, y, sx, sy) for each destination pixel of `to` inside the surface and the clip, with the
// source pixel under its centre; pixels whose source lies outside the source bitmap are left out.
template <class Visit>
void ForEachStretchedPixel(const Pixels& dst, const Pixels& src, CLIPOBJ* clip, const RECTL& to, const RECTL& from,
                           Visit&& visit) {
  RECTL od = Ordered(to);
  auto xs = MapAxis(to.left, to.right, from.left, from.right);
  auto ys = MapAxis(to.top, to.bottom, from.top, from.bottom);
  RECTL area = Intersect(od, dst.bounds());
  for (const RECTL& r : IsEmpty(area) ? std::vector<RECTL>{} : ClipRects(clip, area))
    for (LONG y = r.top; y < r.bottom; ++y) {
      LONG sy = ys[size_t(y - od.top)].centre;
      if (sy < 0 || sy >= src.size.cy) continue;
      for (LONG x = r.left; x < r.right; ++x) {
        LONG sx = xs[size_t(x - od.left)].centre;
        if (sx >= 0 && sx < src.size.cx) visit(x, y, sx, sy);
      }
    }
}

}  // namespace winplat::engine
