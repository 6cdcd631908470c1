// What every drawing hook shares: where its call goes, the grey of a colour, the driver's brush
// realisation, and the test for a source that needs no halftoning.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <optional>

#include "driver/gdi/pdev.h"

// The feature flags the hooks read.
inline constexpr DWORD kFeaturePlgBltKeepsMode = 0x20;    // else DrvPlgBlt always halftones
inline constexpr DWORD kFeatureCallerColorAdjust = 0x40;  // the caller's colour adjustment wins
inline constexpr ULONG kNotSolid = 0xFFFFFFFF;            // BRUSHOBJ::iSolidColor of a non-solid brush
inline constexpr MIX kMixCopyPen = 0x0D0D;                // R2_COPYPEN for foreground and background
inline constexpr ROP4 kRopPatCopy = 0xF0F0;
inline constexpr ROP4 kRopSrcCopy = 0xCCCC;
inline constexpr ROP4 kRopSrcAnd = 0x8888;
inline constexpr ROP4 kRopSrcPaint = 0xEEEE;

// The driver's realisation of a dither-colour brush; GDI owns the memory.
struct REALIZED_BRUSH {
  ULONG color;  // as GDI asked, with RB_DITHERCOLOR
  USHORT grey;
  USHORT reserved;
  ULONG valid;
};
static_assert(sizeof(REALIZED_BRUSH) == 12);

enum class HookRoute {
  kEngineAsGiven,  // not our record: GDI's own checks apply
  kDrawNothing,    // the band is not drawn now
  kBandBitmap,
};

struct HookTarget {
  HookRoute route;
  PDEV* pdev;     // set for kBandBitmap
  SURFOBJ* dest;  // the surface the engine draws on
};

HookTarget EnterDrawingHook(SURFOBJ* pso);

// (5R + 9G + 2B) / 16 of 0x00BBGGRR; 0 black, 255 white.
int GreyLevel(ULONG rgb);

// The grey of the brush's realisation, asking GDI to realise a dither brush when it has none yet.
std::optional<int> BrushGrey(BRUSHOBJ* pbo);

// A 1 bpp source whose palette is exactly black and white, in either order.
bool IsBlackWhiteSource(SURFOBJ* pso, XLATEOBJ* pxlo);

// HALFTONE for anything but a black-and-white source drawn in another mode.
ULONG HookStretchMode(SURFOBJ* psoSrc, XLATEOBJ* pxlo, ULONG iMode);

// The caller's colour adjustment when the record lets it win and one is given, else the record's.
COLORADJUSTMENT* HookColorAdjustment(PDEV* p, COLORADJUSTMENT* pca);
