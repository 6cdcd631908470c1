// EngLineTo and EngStrokePath. Cosmetic lines are rasterised directly; wide geometric lines are drawn by
// filling their outline (engine_line_wide.cpp), their styles ignored; geometric lines of one pixel or
// less are drawn as cosmetic ones. Gaps of styled lines are left untouched. The stroke transform is
// taken as the identity: the front hands over widths in device pixels.
#include "base/api_edge.h"
#include "gdi/engine_fill.h"
#include "gdi/engine_line.h"
#include "gdi/engine_path_call.h"
#include "gdi/engine_record.h"
#include "gdi/engine_span.h"

namespace winplat::engine {
namespace {

// Lines use the foreground mix alone.
MIX line_mix(MIX mix) { return (mix & 0xFF) | ((mix & 0xFF) << 8); }

}  // namespace

bool StrokeFigures(SURFOBJ* pso, const std::vector<Polyline>& figures, CLIPOBJ* pco, BRUSHOBJ* pbo,
                   POINTL* pptlBrushOrg, const LINEATTRS* la, MIX mix) {
  if (!pso || !pbo) return invalid();
  std::vector<RECTL> rects;
  if (la && (la->fl & LA_GEOMETRIC) && la->elWidth.e > 1.0f)
    rects = ScanFill(WideStrokeOutline(figures, la->elWidth.e, la->iEndCap), FP_WINDINGMODE, DrawLimit(pso, pco));
  else
    rects =
        StrokeCosmetic(figures, LineStyle::From(la && !(la->fl & LA_GEOMETRIC) ? la : nullptr), DrawLimit(pso, pco));
  return FillRectsClipped(pso, pco, rects, pbo, pptlBrushOrg, line_mix(mix));
}

}  // namespace winplat::engine

using namespace winplat::engine;

BOOL WINAPI EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*, MIX mix) {
  RecordedCall rec("EngLineTo", pso, [&](winplat::EngineCall& c) {
    c.clip = pco, c.brush = pbo, c.destRect = RECTL{x1, y1, x2, y2}, c.mix = mix;
  });
  return rec(winplat::edge::call("EngLineTo", false, ERROR_INVALID_PARAMETER, [&] {
    if (!pso || !pbo) return invalid();
    std::vector<RECTL> rects;
    CosmeticLine(x1, y1, x2, y2, nullptr, DrawLimit(pso, pco), rects);
    return FillRectsClipped(pso, pco, rects, pbo, nullptr, line_mix(mix));
  }));
}

BOOL WINAPI EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                          LINEATTRS* plineattrs, MIX mix) {
  RecordedCall rec("EngStrokePath", pso, [&](winplat::EngineCall& c) { c.clip = pco, c.brush = pbo, c.mix = mix; });
  return rec(winplat::edge::call("EngStrokePath", false, ERROR_INVALID_PARAMETER, [&] {
    auto* path = EnginePath::From(ppo);
    if (!path) return invalid();
    return StrokeFigures(pso, path->Flatten(), pco, pbo, pptlBrushOrg, plineattrs, mix);
  }));
}
