// The engine's span writer: every pixel the engine's geometry (paths, lines, fills, text) draws goes
// through these.
#pragma once
#include <winddi.h>

#include <span>

namespace winplat::engine {

// Fills each rectangle (already clipped by the caller, exclusive right/bottom) of `dst` with the brush
// under the mix (low byte: foreground R2_* code 1..16; high byte: background mix, used where a hatch
// brush has no line), the brush pattern aligned to `brushOrg` (nullptr: 0,0). Solid brushes
// (iSolidColor != 0xFFFFFFFF) and the engine's pattern brushes (engine_brush.h). Parts outside the
// bitmap are skipped. false with ERROR_INVALID_PARAMETER for a surface without bits, a missing brush
// where the mix needs one, or a pattern brush the engine did not make.
WINPLAT_EXPORT bool FillRects(SURFOBJ* dst, std::span<const RECTL> rects, BRUSHOBJ* brush, const POINTL* brushOrg,
                              MIX mix);
// The same through a clip object (nullptr or DC_TRIVIAL: no clipping): the rectangles are intersected
// with the clip first.
WINPLAT_EXPORT bool FillRectsClipped(SURFOBJ* dst, CLIPOBJ* clip, std::span<const RECTL> rects, BRUSHOBJ* brush,
                                     const POINTL* brushOrg, MIX mix);

}  // namespace winplat::engine
