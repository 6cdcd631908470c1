#include "driver/gdi/grey_fill.h"

#include <algorithm>

#include "driver/gdi/document_state.h"
#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/surface_objects.h"

namespace {

// The dots of a byte from dot `first` to dot `last` (0 is the top bit).
BYTE DotMask(int first, int last) { return static_cast<BYTE>((0xFF >> first) & (0xFF << (7 - last))); }

void FillRow(BYTE* row, LONG left, LONG right, const BYTE pattern[2]) {
  LONG first = left / 8, last = right / 8;
  for (LONG i = first; i <= last; ++i) {
    BYTE mask = DotMask(i == first ? left % 8 : 0, i == last ? right % 8 : 7);
    row[i] = static_cast<BYTE>((row[i] & ~mask) | (pattern[i & 1] & mask));
  }
}

}  // namespace

void FillGreyRect(const PDEV* p, SURFOBJ* pso, RECTL r, int grey) {
  const BYTE* table = WorkRegion(p, kRegionHalftoneB);
  if (!table || !pso || !pso->pvScan0) return;
  BAND_ENTRY band = CurrentBandEntry(p);
  // The band's drawn area and the bitmap bound every edge; the callers never go past them on the left or
  // top, but a clip region or rectangle from an application can.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>({r.right, band.drawnWidth - 1, pso->sizlBitmap.cx - 1});
  r.bottom = std::min<LONG>({r.bottom, band.drawnHeight - 1, pso->sizlBitmap.cy - 1});
  if (r.right < r.left || r.bottom < r.top) return;
  const BYTE* cell = table + static_cast<ptrdiff_t>(std::clamp(grey, 0, kHalftoneLevels - 1)) * kHalftoneCellBytes;
  for (LONG y = r.top; y <= r.bottom; ++y) {
    BYTE* row = static_cast<BYTE*>(pso->pvScan0) + static_cast<INT64>(y) * pso->lDelta;
    FillRow(row, r.left, r.right, cell + static_cast<ptrdiff_t>(2) * (y % 16));
  }
}
