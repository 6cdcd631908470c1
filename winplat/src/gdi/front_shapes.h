// Lines and shapes as the front hands them over: cosmetic lines to DrvLineTo, figures as PATHOBJs to
// DrvStrokePath / DrvFillPath / DrvStrokeAndFillPath, or to the engine when not hooked.
#pragma once
#include <span>

#include "gdi/engine_path.h"
#include "gdi/front_target.h"

namespace winplat::front {

struct Figure {
  engine::EnginePath path;
  RECTL bounds{};  // exclusive, in pixels
};

// A closed or open figure through `pts`.
void AddPolyline(Figure& f, std::span<const POINT> pts, bool closed);
// Cubic Béziers: pts[0] then three points per curve.
void AddBeziers(Figure& f, std::span<const POINT> pts);

// Strokes with the DC's pen and/or fills with its brush (either may be skipped). Caller holds the lock.
bool DrawFigure(Dc& dc, const Target& t, Figure& f, bool stroke, bool fill);
// One cosmetic line from (x1, y1) to (x2, y2), its last pixel left out.
bool DrawLine(Dc& dc, const Target& t, POINT a, POINT b);

}  // namespace winplat::front
