// Text: the printer has no fonts, so GDI hands over glyph bitmaps and the engine draws them.
#include <winplat/api/ddi_path.h>

#include <type_traits>

#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/driver_entries.h"

static_assert(std::is_same_v<decltype(&DrvTextOut), PFN_DrvTextOut>);
static_assert(std::is_same_v<decltype(&DrvGetGlyphMode), PFN_DrvGetGlyphMode>);

ULONG DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  HookTarget t = EnterDrawingHook(pso);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  return EngTextOut(t.dest, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}
