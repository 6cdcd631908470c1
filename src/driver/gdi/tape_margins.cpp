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
  if (!kTestsCode320Rows) return {0, 0};
  int code = p->dm->dmPublic.dmPaperSize;
  const TAPE_TABLE* row = code >= 320 && code <= 325 ? RowOfCode(code) : nullptr;
  if (!row) return {0, 0};
  int dpi = RecordDpi(p);
  return {Dots(row->width, dpi), Dots(row->margin1, dpi)};
}
