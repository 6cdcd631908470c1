// FONTOBJ_cGetGlyphs, FONTOBJ_pxoGetXform and XFORMOBJ_iGetXform.
#include "base/api_edge.h"
#include "gdi/engine_font.h"

using winplat::engine::EngineFont;

ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph) {
  return winplat::edge::call("FONTOBJ_cGetGlyphs", 0, [&]() -> ULONG {
  auto* font = EngineFont::From(pfo);
  if (!font || !phg || !ppvGlyph || cGlyph == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (iMode != FO_GLYPHBITS) {  // outlines are not produced: every engine font is rendered as bits
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  GLYPHDATA* gd = font->Glyph(phg[0]);
  if (!gd) return 0;
  *ppvGlyph = gd;
  return 1;
  });
}

XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* pfo) {
  return winplat::edge::call("FONTOBJ_pxoGetXform", nullptr, [&]() -> XFORMOBJ * {
  auto* font = EngineFont::From(pfo);
  return font ? font->xform() : nullptr;
  });
}

ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  return winplat::edge::call("XFORMOBJ_iGetXform", DDI_ERROR, [&]() -> ULONG {
  if (!pxo) return DDI_ERROR;
  if (pxform) *pxform = XFORML{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  return GX_IDENTITY;
  });
}
