// EngPaint: the clip region filled with the brush under the mix.
#include "base/api_edge.h"
#include "gdi/engine_fill.h"
#include "gdi/engine_path_call.h"
#include "gdi/engine_record.h"
#include "gdi/engine_span.h"

using namespace winplat::engine;

BOOL WINAPI EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  RecordedCall rec("EngPaint", pso, [&](winplat::EngineCall& c) { c.clip = pco, c.brush = pbo, c.mix = mix; });
  return rec(winplat::edge::call("EngPaint", false, ERROR_INVALID_PARAMETER, [&] {
    if (!pso || !pco || !pbo) return invalid();
    RECTL area = DrawLimit(pso, pco);
    if (area.left >= area.right || area.top >= area.bottom) return true;
    return FillRectsClipped(pso, pco, std::span<const RECTL>(&area, 1), pbo, pptlBrushOrg, mix);
  }));
}
