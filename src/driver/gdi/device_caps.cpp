#include "driver/gdi/device_caps.h"

#include <algorithm>
#include <cstring>

#include "driver/common/model_tables.h"
#include "driver/gdi/pdev_module.h"

const COLOR_BLOCK kColorBlock = {
    2,
    HT_PATSIZE_8x8_M,
    0,
    {{6810, 3050, 0},
     {2260, 6550, 0},
     {1810, 500, 0},
     {2000, 2450, 65534},
     {5210, 2100, 0},
     {4750, 5100, 0},
     {3324, 3474, 10000},
     10000,
     10000,
     10000,
     1422,
     952,
     787,
     495,
     324,
     248},
};

namespace {

constexpr FLONG kGraphicsCaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE |
                                GCAPS_COLOR_DITHER | GCAPS_OPAQUERECT | GCAPS_MONO_DITHER | GCAPS_DITHERONREALIZE |
                                GCAPS_FORCEDITHER;
constexpr FLONG kArbitraryBrushCaps = GCAPS_ARBRUSHOPAQUE | GCAPS_ARBRUSHTEXT;
constexpr USHORT kDitherCellWidth = 32, kDitherCellHeight = 16;

struct FontKind {
  LOGFONTW PDEV_FIELDS::*field;
  BYTE charSet;
  BYTE pitchAndFamily;
  UINT faceString;
};

constexpr FontKind kFonts[] = {
    {&PDEV_FIELDS::defaultFont, SHIFTJIS_CHARSET, FIXED_PITCH | FF_ROMAN, kDefaultFontString},
    {&PDEV_FIELDS::varFont, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, kVarFontString},
    {&PDEV_FIELDS::fixFont, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, kFixFontString},
};

}  // namespace

void BuildDeviceFonts(PDEV* p) {
  for (const FontKind& k : kFonts) {
    LOGFONTW& f = p->*k.field;
    f = LOGFONTW{};
    f.lfHeight = -DeviceFontHeight(p->dpiY);  // 10 points
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = k.charSet;
    f.lfOutPrecision = OUT_CHARACTER_PRECIS;
    f.lfClipPrecision = CLIP_CHARACTER_PRECIS;
    f.lfPitchAndFamily = k.pitchAndFamily;
    LoadStringW(GetDriverModuleHandle(), k.faceString, f.lfFaceName, LF_FACESIZE);
  }
}

GDIINFO BuildGdiInfo(const PDEV* p) {
  const PAGE_GEOMETRY& g = p->geometry[0];
  bool upright = p->orientationCopy == 1;
  ULONG x = static_cast<ULONG>(upright ? p->dpiX : p->dpiY), y = static_cast<ULONG>(upright ? p->dpiY : p->dpiX);
  GDIINFO gi{};
  gi.ulVersion = 0x400;
  gi.ulTechnology = DT_RASPRINTER;
  gi.ulHorzSize = static_cast<ULONG>(g.printableWidth / 10);
  gi.ulVertSize = static_cast<ULONG>(g.printableHeight / 10);
  gi.ulHorzRes = static_cast<ULONG>(g.printableWidthDots);
  gi.ulVertRes = static_cast<ULONG>(g.printableHeightDots);
  gi.cBitsPixel = gi.cPlanes = 1;
  gi.ulNumColors = gi.ulNumPalReg = p->paletteCount;
  gi.ulLogPixelsX = gi.ulAspectX = x;
  gi.ulLogPixelsY = gi.ulAspectY = y;
  gi.ulAspectXY = static_cast<ULONG>(p->diagonal);
  gi.xStyleStep = gi.yStyleStep = 1;
  gi.denStyleStep = static_cast<LONG>(x / 50);
  gi.ptlPhysOffset = {g.leftMarginDots, g.topMarginDots};
  gi.szlPhysSize = {g.paperWidthDots, g.paperHeightDots};
  gi.ciDevice = p->gdiColorBlock.colorInfo;
  gi.ulDevicePelsDPI = static_cast<ULONG>(p->gdiColorBlock.pelsDpi);
  gi.ulHTPatternSize = static_cast<ULONG>(p->gdiColorBlock.patternSize);
  gi.ulHTOutputFormat = HT_FORMAT_1BPP;
  gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  return gi;
}

DEVINFO BuildDevInfo(const PDEV* p) {
  DEVINFO di{};
  di.flGraphicsCaps = kGraphicsCaps | (p->featureFlags & kFeatureArbitraryBrushes ? kArbitraryBrushCaps : 0);
  di.lfDefaultFont = p->defaultFont;
  di.lfAnsiVarFont = p->varFont;
  di.lfAnsiFixFont = p->fixFont;
  di.iDitherFormat = BMF_1BPP;
  di.cxDither = kDitherCellWidth;
  di.cyDither = kDitherCellHeight;
  di.hpalDefault = p->palette;
  return di;
}

void CopyCapsOut(void* out, ULONG size, const void* caps, UINT32 limit) {
  if (!out) return;
  std::memset(out, 0, size);
  std::memcpy(out, caps, std::min<ULONG>(size, limit));
}
static_assert(sizeof(GDIINFO) == kGdiInfoBytes && sizeof(DEVINFO) == kDevInfoBytes);
