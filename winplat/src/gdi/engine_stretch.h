// Stretching a source rectangle onto a destination rectangle: the column and row mapping shared by
// EngStretchBlt(ROP) and the halftoner.
#pragma once
#include <winddi.h>

#include <vector>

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

}  // namespace winplat::engine
