// How the printable page is cut into bands: the band bitmap's size and the list of bands GDI draws.
#pragma once
#include <windows.h>

#include <span>

#include "driver/gdi/pdev.h"

inline constexpr int kBandCountLimit = 128;
// Orientation codes of the banding profile: bit 0 set stacks horizontal strips down the page.
inline constexpr INT32 kBandsDownPage = 17;
inline constexpr INT32 kBandsAcrossPage = 18;
// A page side beyond this many dots (over 5 m at 720 dpi) is no tape label; no band is made for it.
inline constexpr INT32 kMaxPageDots = 1 << 17;

struct BandSize {
  INT32 width;
  INT32 height;
  INT32 rowBytes;
};

// ceil(a / b) rounded up to a multiple of c; a, b and c positive.
constexpr INT64 RoundUpDiv(INT64 a, INT64 b, INT64 c) { return ((a + b - 1) / b + c - 1) / c * c; }

// Cuts a page of `width` x `height` dots into at most `requested` bands (1..128). Fills `list` (the
// bands, then zero entries) and `count`. False, with nothing filled, for an empty or oversized page.
bool LayoutBands(INT32 width, INT32 height, INT32 orientationCode, int requested, std::span<BAND_ENTRY> list,
                 INT32* count, BandSize* size);

// Bands needed to keep each band bitmap within `budget` bytes: pixel format 0 one bit, 1 eight bits,
// 2 and 3 24 bits (any other: one band); 1..128.
int EstimateBandCount(INT32 width, INT32 height, INT32 alignX, INT32 alignY, int pixelFormat, UINT64 budget);

// The record's band layout and band list for `requested` bands of its printable page (the band layout's
// copy of the page geometry and the banding profile's orientation code). False for an unusable page.
bool ComputeBandLayout(PDEV* p, int requested, BandSize* size);
