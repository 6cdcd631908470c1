// Compile-time checks of the tape rows, so that an edit of the tables cannot make the band converter
// place a line outside the line it assembles: margins along the tape are 0 (the page geometry builds on
// that), every tape has a printable width, the 275 tape's blank strip is narrower than its line, and the
// 276 tape's shifted line ends inside the 264 tape's line.
#pragma once
#include "driver/common/model.h"

namespace tape_row_checks {

// The blank strip of the 275 tape is measured from this width (0.1 mm).
inline constexpr INT32 kBlank275Reference = 170;

constexpr INT32 Dots(INT32 tenthMm, INT32 dpi) { return tenthMm * dpi / 254; }

// The index of the row of a paper code, -1 when there is none.
constexpr int Row(int paperCode) {
  for (int i = 0; kTapeTable[i].stringId != 0; ++i)
    if (kTapeTable[i].paperCode == paperCode) return i;
  return -1;
}

// Dots across the tape that the band gives for a row (D).
constexpr INT32 LineDots(const TAPE_TABLE& t, INT32 dpi) { return Dots(t.width - t.margin1 - t.margin3, dpi); }

constexpr bool RowsAreConsistent() {
  for (int i = 0; kTapeTable[i].stringId != 0; ++i) {
    const TAPE_TABLE& t = kTapeTable[i];
    if (t.margin2 != 0 || t.margin4 != 0) return false;
    if (t.width - t.margin1 - t.margin3 <= 0 || t.margin1 < 0 || t.margin3 < 0) return false;
  }
  return true;
}

// 275: h = (170 - m1 of 263) x dpi / 254 dots stay blank at the start of each D-dot line.
constexpr bool BlankStripFits(INT32 dpi) {
  int t = Row(275), ref = Row(263);
  if (t < 0) return true;
  if (ref < 0 || kBlank275Reference < kTapeTable[ref].margin1) return false;
  return Dots(kBlank275Reference - kTapeTable[ref].margin1, dpi) < LineDots(kTapeTable[t], dpi);
}

// 276: the D-dot line is shifted by S = (m1 of 276 - m1 of 264) x dpi / 254 into a line of the 264 tape's
// W dots; the shifted bytes (S / 8 + B + 1) must end inside its (W + 7) / 8.
constexpr bool ShiftedLineFits(INT32 dpi) {
  int t = Row(276), ref = Row(264);
  if (t < 0) return true;
  if (ref < 0 || kTapeTable[t].margin1 < kTapeTable[ref].margin1) return false;
  INT32 S = Dots(kTapeTable[t].margin1 - kTapeTable[ref].margin1, dpi), W = LineDots(kTapeTable[ref], dpi);
  INT32 B = (LineDots(kTapeTable[t], dpi) + 7) / 8;
  return S / 8 + B + 1 <= (W + 7) / 8;
}

constexpr bool PlacementsFit() {
  for (int i = 0; kResolutionTable[i].stringId != 0; ++i) {
    const RESOLUTION_TABLE& r = kResolutionTable[i];
    if (r.dpi <= 0 || !BlankStripFits(r.dpi) || !ShiftedLineFits(r.dpi)) return false;
  }
  return true;
}

static_assert(RowsAreConsistent(), "a tape row has a margin along the tape or no printable width");
static_assert(PlacementsFit(), "a special tape's placement leaves the assembled line");

}  // namespace tape_row_checks
