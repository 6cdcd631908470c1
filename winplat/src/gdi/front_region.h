// Region arithmetic on banded rectangle lists.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <vector>

namespace winplat::front {

// RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF of two regions; the result banded.
std::vector<RECTL> Combine(const std::vector<RECTL>& a, const std::vector<RECTL>& b, int mode);
std::vector<RECTL> IntersectAll(const std::vector<RECTL>& a, const std::vector<RECTL>& b);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const std::vector<RECTL>& r);
RECTL BoundsOf(const std::vector<RECTL>& r);

}  // namespace winplat::front
