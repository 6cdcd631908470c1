// Engine paths, lines, fills, painting and text (part of winddi.h).
#pragma once
#include <winddi.h>

WINBASEAPI BOOL WINAPI EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                  RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
WINBASEAPI BOOL WINAPI EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                 RECTL* prclBounds, MIX mix);
WINBASEAPI BOOL WINAPI EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                     POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
WINBASEAPI BOOL WINAPI EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                   MIX mix, FLONG flOptions);
WINBASEAPI BOOL WINAPI EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                            BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                            POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
WINBASEAPI BOOL WINAPI EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);

#ifndef DDI_ERROR
#define DDI_ERROR 0xFFFFFFFF
#endif

// Paths GDI hands a driver: PATHOBJ_bEnum returns one record of lines or Béziers per call, TRUE while
// more records follow.
WINBASEAPI void WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo);
WINBASEAPI BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
WINBASEAPI void WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx);

// Strings and fonts: STROBJ_bEnum returns a batch of glyph positions, TRUE while more follow, DDI_ERROR
// on failure.
WINBASEAPI void WINAPI STROBJ_vEnumStart(STROBJ* pstro);
WINBASEAPI BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
WINBASEAPI BOOL WINAPI STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
WINBASEAPI ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
WINBASEAPI XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* pfo);

// Transforms: the engine's fonts and strokes are drawn in device space, so their transforms are identities.
#define GX_IDENTITY 0
#define GX_OFFSET 1
#define GX_SCALE 2
#define GX_GENERAL 3
WINBASEAPI ULONG WINAPI XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
