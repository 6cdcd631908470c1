// The raster command that carries one line of dots across the tape, the line operations applied
// before a line goes out, and the short packets around a label.
#pragma once
#include <windows.h>

#include <cstring>

#include "driver/gdi/pdev.h"

inline constexpr int kRasterLineHeader = 8;

// dpi of the record's resolution row; -1 when the index names no row.
int RecordDpi(const PDEV* p);
// The printer's density byte for a resolution: 0 where the printer takes its own default (300 dpi).
BYTE RasterDensity(int dpi);
int CentreStripeWidth(int dpi);  // 0: no stripe
int TenMillimetreLines(int dpi);
int CentreStripeHalfWidth(int dpi);  // ((dpi x 20 / 254) + 1) / 2

// ESC '.' 0 v h 1 dots(16) then the line's bytes.
bool WriteRasterLine(PDEV* p, const BYTE* line, int dots);

// The raster lines of one label, all of the same width: the header is built once, and lines that fit
// in the output buffer are appended in place. The bytes and the buffer's flushes are those of
// WriteRasterLine.
struct RASTER_LINE_SINK {
  PDEV* p;
  int dots;
  DWORD bytes;  // (dots + 7) / 8
  BYTE header[kRasterLineHeader];
  DWORD Stride() const { return kRasterLineHeader + bytes; }
};
RASTER_LINE_SINK MakeRasterLineSink(PDEV* p, int dots);
void SendRasterLines(RASTER_LINE_SINK& s, const BYTE* line, UINT32 count);  // the same line `count` times
// Room for `count` lines with their headers written: line k's dots go to the result + k * Stride().
// nullptr when they do not fit in the buffer.
BYTE* ReserveRasterLines(RASTER_LINE_SINK& s, UINT32 count);
inline void SendRasterLine(RASTER_LINE_SINK& s, const BYTE* line) {
  if (BYTE* at = ReserveRasterLines(s, 1)) std::memcpy(at, line, s.bytes);
  else WriteRasterLine(s.p, line, s.dots);
}
// Dot k of the a-dot source becomes dot a - 1 - k, moved b dots right in dst. Nothing when b lies past
// the line. Returns src.
const BYTE* MirrorRasterLine(const BYTE* src, int a, BYTE* dst, int b);
// Clears the resolution's stripe width from dot (a + 1) / 2 - h on: the tape's centre seam carries no dots.
BYTE* BlankCentreStripe(BYTE* line, int a, int h, int dpi);
// Shifts an a-dot line left by its 8n - a leading pad bits.
void DropPadBits(BYTE* line, int a);
// Clears (b + 7) / 8 bytes of dst and writes the a-dot source shifted right by c dots.
void ShiftedPlacement(const BYTE* src, int a, BYTE* dst, int b, int c);
// The source (mirrored with offset n when asked) with its first n dots cleared; dst is clear before.
void BlankStartPlacement(const BYTE* src, int a, BYTE* dst, int n, bool mirror);

// Margins of the special tapes, in dots at the record's resolution.
int BlankWidth275(const PDEV* p);
int LineWidth276(const PDEV* p);
int Shift276(const PDEV* p);
// Width and first margin in dots of the DEVMODE's paper row for paper codes 320 to 325; both 0 for any
// other code, a code without a row, or a model without those labels.
struct PAPER_ROW_DOTS {
  int width;
  int margin1;
};
PAPER_ROW_DOTS PaperRowDots320(const PDEV* p);
// The same for a given row at `dpi` (0 dots when dpi is not positive).
PAPER_ROW_DOTS PaperRowDotsOf(const TAPE_TABLE& row, int dpi);

// Packets around a label.
bool WriteLabelLengthPacket(PDEV* p, UINT32 lines);
bool WriteLeadPacket(PDEV* p, UINT32 lead);
bool WriteBlankFeed(PDEV* p, UINT16 lines);
bool WritePageEnd(PDEV* p);
bool WriteJobEnd(PDEV* p);
