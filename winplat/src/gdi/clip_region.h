// Clip regions as rectangles in bands: the form CLIPOBJ enumeration hands out.
#pragma once
#include <winddi.h>

#include <vector>

namespace winplat::gdi {

// The union of `rects` as non-overlapping rectangles, in bands from top to bottom and left to right
// within a band; vertically adjacent bands with the same spans are merged. Empty rectangles vanish.
std::vector<RECTL> normalise_region(const std::vector<RECTL>& rects);
// The region's rectangles in the order of a CD_* direction.
std::vector<RECTL> in_direction(const std::vector<RECTL>& banded, ULONG direction);

}  // namespace winplat::gdi
