// EngTextOut: the opaque rectangle with the opaque brush, then each glyph's set bits and the extra
// rectangles (underline, strike-out) with the foreground brush.
#include <vector>

#include "base/api_edge.h"
#include "gdi/engine_font.h"
#include "gdi/engine_path_call.h"
#include "gdi/engine_record.h"
#include "gdi/engine_span.h"
#include "gdi/engine_strobj.h"

namespace winplat::engine {
namespace {

constexpr MIX kCopy = (R2_COPYPEN << 8) | R2_COPYPEN;

// The set bits of a glyph placed at `at` (its bitmap's upper-left corner), as runs per row.
void glyph_runs(const GLYPHBITS* gb, POINTL at, std::vector<RECTL>& out) {
  LONG stride = (gb->sizlBitmap.cx + 7) / 8;
  for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
    const BYTE* row = gb->aj + y * stride;
    for (LONG x = 0; x < gb->sizlBitmap.cx;) {
      if (!(row[x / 8] & (0x80 >> (x % 8)))) {
        ++x;
        continue;
      }
      LONG start = x;
      while (x < gb->sizlBitmap.cx && (row[x / 8] & (0x80 >> (x % 8)))) ++x;
      out.push_back(RECTL{at.x + start, at.y + y, at.x + x, at.y + y + 1});
    }
  }
}

const GLYPHBITS* bits_of(const GLYPHPOS& gp, FONTOBJ* pfo) {
  if (gp.pgdf && gp.pgdf->pgb) return gp.pgdf->pgb;
  HGLYPH hg = gp.hg;
  PVOID data = nullptr;
  if (!pfo || FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, &data) != 1) return nullptr;
  return static_cast<GLYPHDATA*>(data)->gdf.pgb;
}

void add_glyphs(const GLYPHPOS* gp, ULONG count, FONTOBJ* pfo, std::vector<RECTL>& out) {
  for (ULONG i = 0; i < count; ++i)
    if (const GLYPHBITS* gb = bits_of(gp[i], pfo))
      glyph_runs(gb, POINTL{gp[i].ptl.x + gb->ptlOrigin.x, gp[i].ptl.y + gb->ptlOrigin.y}, out);
}

// Every glyph of the string: its whole array when GDI gave one, else by enumeration.
bool string_runs(STROBJ* pstro, FONTOBJ* pfo, std::vector<RECTL>& out) {
  if (pstro->pgp) return add_glyphs(pstro->pgp, pstro->cGlyphs, pfo, out), true;
  STROBJ_vEnumStart(pstro);
  for (BOOL more = TRUE; more;) {
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    more = STROBJ_bEnum(pstro, &count, &gp);
    if (more == BOOL(DDI_ERROR)) return false;
    add_glyphs(gp, count, pfo, out);
  }
  return true;
}

bool extra_rects(const RECTL* extra, std::vector<RECTL>& out) {
  for (; extra && (extra->left | extra->top | extra->right | extra->bottom); ++extra) out.push_back(*extra);
  return !out.empty();
}

}  // namespace
}  // namespace winplat::engine

using namespace winplat::engine;

BOOL WINAPI EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  RecordedCall rec("EngTextOut", pso, [&](winplat::EngineCall& c) {
    c.clip = pco, c.destRect = Copied(prclOpaque), c.brush = pboFore, c.mix = mix;
  });
  return rec(winplat::edge::call("EngTextOut", false, ERROR_INVALID_PARAMETER, [&] {
    if (!pso || !pstro || !pboFore || (prclOpaque && !pboOpaque)) return invalid();
    if (prclOpaque && !FillRectsClipped(pso, pco, std::span<const RECTL>(prclOpaque, 1), pboOpaque, pptlOrg, kCopy))
      return false;
    std::vector<RECTL> fore;
    if (!string_runs(pstro, pfo, fore)) return false;
    std::vector<RECTL> extra;
    if (extra_rects(prclExtra, extra)) fore.insert(fore.end(), extra.begin(), extra.end());
    return fore.empty() || FillRectsClipped(pso, pco, fore, pboFore, pptlOrg, mix);
  }));
}
