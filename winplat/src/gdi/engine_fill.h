// Scanline filling of flattened paths. Pixel centres sit on integer device coordinates; a pixel is
// filled when its centre is inside, a centre on a left or top edge counting as inside and one on a
// right or bottom edge as outside, so shapes that share an edge never fill a pixel twice.
#pragma once
#include <winddi.h>

#include <vector>

#include "gdi/engine_path.h"

namespace winplat::engine {

// The inside of `figures` (every figure closed) under FP_ALTERNATEMODE or FP_WINDINGMODE, as
// rectangles (rows with equal spans merged), limited to `limit` (exclusive right/bottom).
WINPLAT_EXPORT std::vector<RECTL> ScanFill(const std::vector<Polyline>& figures, FLONG mode, const RECTL& limit);
// Where drawing on `pso` through `pco` can land: the bitmap, narrowed to the clip's bounds unless trivial.
RECTL DrawLimit(const SURFOBJ* pso, const CLIPOBJ* pco);

}  // namespace winplat::engine
