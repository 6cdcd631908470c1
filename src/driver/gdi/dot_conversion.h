// Grey and colour pixels turned into the printer's 1-bit dots, packed first dot in the top bit.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"

// Flags of a conversion run.
inline constexpr DWORD kDotsInverted = 0x1;       // every stored byte NOT-ed
inline constexpr DWORD kDotsAlongRow = 0x2;       // the pixels run along row y0 from column x0, else down column x0
inline constexpr DWORD kDotsPatternRowDown = 0x4; // the pattern row is the pixel's row even for a column run

// n grey pixels (0 black to 255 white) of a run starting at (x0, y0), each taking the bit of halftone
// table A's pattern for its level at (row mod 16, column mod 16). A column run without kDotsAlongRow or
// kDotsPatternRowDown reads the pattern bottom-up, row (y0 + n - 1 - y) mod 16. The last partial byte is
// padded with 1 bits. Returns (n + 7) / 8; 0 when the record has no halftone table.
int GreyToDotsByHalftone(const PDEV* p, BYTE* out, const BYTE* grey, int n, int x0, int y0, DWORD flags);
// Bit 1 for a pixel of 0xFF (white), packed and padded as above; (n + 7) / 8.
int WhiteToDots8(BYTE* out, const BYTE* pixels, int n, int x0, int y0, DWORD flags);
// Bit 1 for a pixel whose three bytes are 0 (black); the last partial byte's unused bits are 0.
// Returns (n + 7) / 8.
int BlackToDots24(BYTE* out, const BYTE* pixels, int n);
