// The rectangles a drawing call may touch: the clip object's, intersected with the drawn area.
#pragma once
#include <winddi.h>

#include <vector>

namespace winplat::engine {

// `area` itself under no clip or DC_TRIVIAL, its intersection with the bounds under DC_RECT, and with
// each enumerated rectangle (in CD_* `direction`) under DC_COMPLEX; empty pieces are left out.
std::vector<RECTL> ClipRects(CLIPOBJ* clip, const RECTL& area, ULONG direction = CD_ANY);

}  // namespace winplat::engine
