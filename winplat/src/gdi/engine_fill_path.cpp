// EngFillPath and EngStrokeAndFillPath.
#include "base/api_edge.h"
#include "gdi/engine_fill.h"
#include "gdi/engine_line.h"
#include "gdi/engine_path_call.h"
#include "gdi/engine_record.h"
#include "gdi/engine_span.h"

namespace winplat::engine {
namespace {

bool fill_figures(SURFOBJ* pso, const std::vector<Polyline>& figures, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                  MIX mix, FLONG mode) {
  if (!pso || !pbo || (mode != FP_ALTERNATEMODE && mode != FP_WINDINGMODE)) return invalid();
  auto rects = ScanFill(figures, mode, DrawLimit(pso, pco));
  return FillRectsClipped(pso, pco, rects, pbo, pptlBrushOrg, mix);
}

}  // namespace
}  // namespace winplat::engine

using namespace winplat::engine;

BOOL WINAPI EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                        FLONG flOptions) {
  RecordedCall rec("EngFillPath", pso, [&](winplat::EngineCall& c) { c.clip = pco, c.brush = pbo, c.mix = mix; });
  return rec(winplat::edge::call("EngFillPath", false, ERROR_INVALID_PARAMETER, [&] {
    auto* path = EnginePath::From(ppo);
    if (!path) return invalid();
    return fill_figures(pso, path->Flatten(), pco, pbo, pptlBrushOrg, mix, flOptions);
  }));
}

// The interior first, the outline over it; both take the fill's mix, as the DC has one raster operation.
BOOL WINAPI EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pboStroke,
                                 LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                 FLONG flOptions) {
  RecordedCall rec("EngStrokeAndFillPath", pso,
                   [&](winplat::EngineCall& c) { c.clip = pco, c.brush = pboFill, c.mix = mixFill; });
  return rec(winplat::edge::call("EngStrokeAndFillPath", false, ERROR_INVALID_PARAMETER, [&] {
    auto* path = EnginePath::From(ppo);
    if (!path) return invalid();
    auto figures = path->Flatten();
    return fill_figures(pso, figures, pco, pboFill, pptlBrushOrg, mixFill, flOptions) &&
           StrokeFigures(pso, figures, pco, pboStroke, pptlBrushOrg, plineattrs, mixFill);
  }));
}
