#include <cstdlib>

#include "gdi/engine_stretch.h"

namespace winplat::engine {

std::vector<AxisCell> MapAxis(LONG dst_from, LONG dst_to, LONG src_from, LONG src_to) {
  int64_t dn = int64_t(dst_to) - dst_from, sn = int64_t(src_to) - src_from;
  bool mirrored = (dn < 0) != (sn < 0);
  int64_t dw = std::llabs(dn), sw = std::llabs(sn), s0 = sn < 0 ? src_to : src_from;
  std::vector<AxisCell> cells;
  cells.reserve(size_t(dw));
  for (int64_t i = 0; i < dw; ++i) {
    int64_t k = mirrored ? dw - 1 - i : i;
    int64_t first, last, centre = (2 * k + 1) * sw / (2 * dw);
    if (sw > dw) {
      first = k * sw / dw;
      last = ((k + 1) * sw + dw - 1) / dw;
    } else {
      first = centre;
      last = centre + 1;
    }
    cells.push_back(AxisCell{LONG(s0 + first), LONG(s0 + last), LONG(s0 + centre)});
  }
  return cells;
}

}  // namespace winplat::engine
