// Placement of the three tapes whose printable area is not the plain tape width, and the row of the
// 320 to 325 labels.
#include "driver/common/model_tables.h"
#include "driver/gdi/raster_line.h"

namespace {

// Reference width of the unprinted strip of the 275 tape, 0.1 mm.
constexpr int kBlankReference275 = 170;

const TAPE_TABLE* RowOfCode(int paperCode) {
  int index = FindTapeRow(paperCode);
  return index < 0 ? nullptr : &kTapeTable[index];
}

int Dots(int tenthMm, int dpi) { return dpi > 0 ? tenthMm * dpi / 254 : 0; }

// The margins below are measured for one tape each: a placement kind on any other row would be placed
// with that tape's margins.
constexpr bool PlacementsOnTheirTapes() {
  for (const TAPE_TABLE& t : kTapeTable) {
    if (t.placement == TapePlacement::kBlankStart && t.paperCode != 275) return false;
    if (t.placement == TapePlacement::kShifted && t.paperCode != 276) return false;
    if (t.placement == TapePlacement::kCentreSeam && t.paperCode != 277) return false;
  }
  return true;
}
static_assert(PlacementsOnTheirTapes());

}  // namespace

int BlankWidth275(const PDEV* p) {
  const TAPE_TABLE* row = RowOfCode(263);
  return row ? Dots(kBlankReference275 - row->margin1, RecordDpi(p)) : 0;
}

int LineWidth276(const PDEV* p) {
  const TAPE_TABLE* row = RowOfCode(264);
  return row ? Dots(row->width - row->margin1 - row->margin3, RecordDpi(p)) : 0;
}

int Shift276(const PDEV* p) {
  const TAPE_TABLE* own = RowOfCode(276);
  const TAPE_TABLE* ref = RowOfCode(264);
  return own && ref ? Dots(own->margin1 - ref->margin1, RecordDpi(p)) : 0;
}

PAPER_ROW_DOTS PaperRowDots320(const PDEV* p) {
  if constexpr (!kTestsCode320Rows) return {0, 0};
  int code = p->dm->dmPublic.dmPaperSize;
  const TAPE_TABLE* row = code >= 320 && code <= 325 ? RowOfCode(code) : nullptr;
  return row ? PaperRowDotsOf(*row, RecordDpi(p)) : PAPER_ROW_DOTS{0, 0};
}

PAPER_ROW_DOTS PaperRowDotsOf(const TAPE_TABLE& row, int dpi) { return {Dots(row.width, dpi), Dots(row.margin1, dpi)}; }
