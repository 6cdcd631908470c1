#include "driver/gdi/page_geometry.h"

#include <algorithm>

#include "driver/common/model_tables.h"
#include "driver/gdi/job_header.h"

namespace {

struct TapeLengths {
  INT32 width, length, m1, m2, m3, m4;
};

// The printer counts a label's leading blank lines in 16 bits: a label is at most this many lines.
constexpr INT64 kMaxLabelLines = 65535;

TapeLengths TapeLengthsOf(const PRIVATE_DEVMODE* dm, INT32 dpi) {
  int row = FindTapeRow(dm->dmPublic.dmPaperSize);
  if (row < 0) return {};
  const TAPE_TABLE& t = kTapeTable[row];
  bool dieCut = (t.flags & TAPE_FLAG_DIE_CUT) != 0;
  INT32 length = t.length;
  if (!dieCut) {
    if (IsMarked(dm)) {
      length = dm->appLabelLength;
    } else if (GetCustomLength(dm, row) >= 1) {
      length = GetCustomLength(dm, row);
    }
  }
  if (dpi > 0) length = static_cast<INT32>(std::min<INT64>(length, kMaxLabelLines * 254 / dpi));
  return {t.width, length, t.margin1, t.margin2, t.margin3, t.margin4};
}

// A negative dpi (no such resolution) gives no dots rather than a wrapped-around size.
INT32 Dots(INT32 tenthMm, INT32 dpi) {
  if (tenthMm <= 0 || dpi <= 0) return 0;
  return static_cast<INT32>(static_cast<INT64>(tenthMm) * dpi / 254);
}

}  // namespace

PAGE_GEOMETRY ComputePageGeometry(const PRIVATE_DEVMODE* dm, bool landscape) {
  INT32 dpi = GetDpi(dm->resolutionIndex);
  TapeLengths t = TapeLengthsOf(dm, dpi);
  PAGE_GEOMETRY g{};
  if (!landscape) {
    g = {t.width, t.length, t.width - t.m1 - t.m3, t.length - t.m4 - t.m2, 0, 0, 0, 0, t.m1, t.m2};
  } else {
    g = {t.length, t.width, t.length - t.m4 - t.m2, t.width - t.m1 - t.m3, 0, 0, 0, 0, t.m2, t.m3};
  }
  g.paperWidthDots = Dots(g.paperWidth, dpi);
  g.paperHeightDots = Dots(g.paperHeight, dpi);
  g.printableWidthDots = Dots(g.printableWidth, dpi);
  g.printableHeightDots = Dots(g.printableHeight, dpi);
  g.leftMarginDots = Dots(g.leftMarginDots, dpi);
  g.topMarginDots = Dots(g.topMarginDots, dpi);
  return g;
}

RESOLUTION_VALUES ResolutionValues(int resolutionIndex) {
  INT32 dpi = GetDpi(resolutionIndex);
  return {dpi, dpi, GetDiagonalResolution(resolutionIndex)};
}
