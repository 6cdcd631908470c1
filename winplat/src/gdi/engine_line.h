// Cosmetic lines: one pixel wide, pixel centres on integer device coordinates, the last pixel of each
// segment left out so a polyline draws its joints once.
#pragma once
#include <winddi.h>

#include <vector>

#include "gdi/engine_path.h"

namespace winplat::engine {

// The dash pattern of a styled cosmetic line in style units (one unit per pixel along the major axis).
// Empty lengths draw solid.
struct LineStyle {
  std::vector<ULONG> lengths;  // dash, gap, dash, ... (an odd count runs twice, so dashes and gaps swap)
  bool start_gap = false;      // the first length is a gap
  ULONG start = 0;             // position a reset returns to
  ULONG position = 0;          // units consumed so far

  static LineStyle From(const LINEATTRS* la);
  bool on_at(ULONG pos) const;
};

// Appends the pixels of the line (x1, y1) to (x2, y2) inside `limit` as rectangles of runs; the style
// advances one unit per pixel, outside the limit too. Where the true line passes midway between two
// pixels the lesser minor coordinate is taken.
WINPLAT_EXPORT void CosmeticLine(LONG x1, LONG y1, LONG x2, LONG y2, LineStyle* style, const RECTL& limit,
                                 std::vector<RECTL>& out);
// Every figure as cosmetic lines (points rounded to whole pixels; a closed figure gets its closing
// segment). The style restarts at each figure, as each figure's first record carries PD_RESETSTYLE.
WINPLAT_EXPORT std::vector<RECTL> StrokeCosmetic(const std::vector<Polyline>& figures, LineStyle style,
                                                 const RECTL& limit);
// The outline of a wide geometric stroke as polygons to fill in winding mode: a band per segment, round
// joins and caps as 16-gons, square caps as half-width extensions. Every polygon winds the same way.
WINPLAT_EXPORT std::vector<Polyline> WideStrokeOutline(const std::vector<Polyline>& figures, double width,
                                                       ULONG end_cap);

// Strokes `figures` on `pso` as LINEATTRS asks, through the clip, with the foreground mix of `mix`.
bool StrokeFigures(SURFOBJ* pso, const std::vector<Polyline>& figures, CLIPOBJ* pco, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, const LINEATTRS* la, MIX mix);

}  // namespace winplat::engine
