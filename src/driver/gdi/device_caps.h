// What the device record answers GDI with: the colour block, the palette, the three fonts, GDIINFO and
// DEVINFO.
#pragma once
#include "driver/gdi/pdev.h"

inline constexpr DWORD kFeatureFlags = 0x151;
inline constexpr DWORD kFeatureArbitraryBrushes = 0x01;
inline constexpr UINT32 kGdiInfoBytes = 320;
inline constexpr UINT32 kDevInfoBytes = 312;
inline constexpr UINT32 kPaletteEntryCount = 2;
inline constexpr ULONG kPaletteBlack = 0x00000000;
inline constexpr ULONG kPaletteWhite = 0x00FFFFFF;
// String resources of the font face names.
inline constexpr UINT kDefaultFontString = 451;
inline constexpr UINT kVarFontString = 452;
inline constexpr UINT kFixFontString = 453;

extern const COLOR_BLOCK kColorBlock;

// The three fonts for the record's resolution, face names from the driver's string table.
void BuildDeviceFonts(PDEV* p);
GDIINFO BuildGdiInfo(const PDEV* p);
DEVINFO BuildDevInfo(const PDEV* p);
// Zeroes `size` bytes of the caller's block, then copies at most `limit` bytes of the record.
void CopyCapsOut(void* out, ULONG size, const void* caps, UINT32 limit);
