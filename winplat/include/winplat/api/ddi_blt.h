// Engine blits, stretching, blending, gradients and brushes (part of winddi.h).
#pragma once
#include <winddi.h>

// Stretch modes (iMode) and the dither request of DrvRealizeBrush.
#ifndef BLACKONWHITE
#define BLACKONWHITE 1
// Only BLACKONWHITE is tested by the guard, so these modes come and go with it.
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#endif
#ifndef RB_DITHERCOLOR
// A flag in the top bit of the hatch index, leaving the low three bytes free for the RGB color to
// dither.
#define RB_DITHERCOLOR 0x80000000L
#endif
#ifndef HS_HORIZONTAL
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#endif

// rop4 packs two ternary operations: the low byte applies where the mask is 1, the high byte where
// it is 0. 0xAACC copies the source under the mask and leaves the target elsewhere; 0xCCCC copies
// everywhere.
WINBASEAPI BOOL WINAPI EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                 ROP4 rop4);
// Takes only a source point, as the size comes from prclDest and nothing is stretched.
WINBASEAPI BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                   POINTL* pptlSrc);
WINBASEAPI BOOL WINAPI EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                     COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                     POINTL* pptlMask, ULONG iMode);
// Extends EngStretchBlt with a brush and a rop4.
WINBASEAPI BOOL WINAPI EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                        XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                        RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4);
// pptfx gives three corners A, B and C in fixed point, and the fourth follows as B + C - A: (0,0),
// (10,0) and (0,5) give (10,5).
WINBASEAPI BOOL WINAPI EngPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
                                 ULONG iMode);
WINBASEAPI BOOL WINAPI EngAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                     RECTL* prclSrc, BLENDOBJ* pBlendObj);
// ulMode decides whether pMesh holds rectangles or triangles, and nMesh counts those elements, not
// bytes. Their members index pVertex, so they must stay below nVertex.
WINBASEAPI BOOL WINAPI EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex,
                                       ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL* prclExtents,
                                       POINTL* pptlDitherOrg, ULONG ulMode);
WINBASEAPI BOOL WINAPI EngTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                                         RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved);
// Allocates the driver's memory while a brush is being realized; BRUSHOBJ_pvGetRbrush returns it
// when drawing.
WINBASEAPI PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
WINBASEAPI PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
WINBASEAPI ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
WINBASEAPI ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
