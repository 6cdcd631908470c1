// The 16 by 16 one-bit patterns that stand for grey levels on a printer that only burns or leaves a dot,
// and the methods the graphics page's dithering choices select to build them.
#pragma once
#include <windows.h>

#include <span>

#include "driver/gdi/pdev.h"

inline constexpr int kHalftoneCellBytes = 32;  // 16 rows of two bytes, dot 0 in the top bit
inline constexpr int kHalftoneLevels = 256;

// Pattern-building types.
inline constexpr INT32 kHalftoneThreshold = 1;   // one threshold byte
inline constexpr INT32 kHalftoneLevelTable = 2;  // 8 bytes per 8 levels; level 255 all white
inline constexpr INT32 kHalftoneMatrix8 = 3;     // 8x8 threshold matrix
inline constexpr INT32 kHalftoneMatrix16 = 4;    // 16x16 threshold matrix
inline constexpr INT32 kHalftoneLevelRows = 10;  // the level table without the white top level

// The data bytes a method of `type` carries (0 for an unknown type).
size_t HalftoneDataSize(INT32 type);

// The method of a dithering choice (205..208; any other takes 205's). `threshold` is the DEVMODE's
// black-and-white threshold, used by choice 208.
HALFTONE_METHOD SelectHalftoneMethod(INT32 ditherChoice, INT32 threshold);

// Fills one pattern for grey level 0..255; bit 1 is white. Also used to dither a solid colour.
void BuildHalftonePattern(BYTE* pattern, int level, const BYTE* data, INT32 type);
// 256 patterns, one per level, into a table of 256 x 32 bytes.
void BuildHalftoneTable(std::span<BYTE> table, const BYTE* data, INT32 type);

// The side in dots of a halftone cell for GDI's pattern-size codes 0..15; 0 for any other code.
int HalftoneCellSide(ULONG patternSizeCode);
