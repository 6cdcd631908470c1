#include "driver/gdi/band_raster.h"

#include <algorithm>
#include <cstring>

#include "driver/common/model_tables.h"
#include "driver/gdi/document_state.h"
#include "driver/gdi/job_header.h"
#include "driver/gdi/raster_line.h"
#include "driver/gdi/raster_utils.h"

namespace {

enum WorkArea { kAreaBlock, kAreaBlank, kAreaMirror, kAreaAssembly };
// The column marks of a landscape page share the mirror area, above the one line it holds.
constexpr size_t kMarksOffset = kWorkAreaSize / 2;
// Column bytes turned together at most: 8 of them make 64 lines of the block area.
constexpr int kMaxGroupBytes = 8;

// What one call works with. Counts along the tape are 32-bit: a long landscape label at 360 dpi runs
// past what 16 bits hold.
struct Band {
  PDEV* p;
  BITMAP_DESC view;  // the band bitmap's bits
  int dpi;
  int dotsPerLine;   // dots of a line across the tape, as drawn
  int lineCount;     // lines along the tape
  int bytesPerLine;  // (dotsPerLine + 7) / 8
  int sentDots;      // dots of the raster lines sent: dotsPerLine, or the reference width of a shifted tape
  bool portrait, mirror, raw, trim, marked;
  TapePlacement placement;
  int blankStart = 0;  // kBlankStart: dots left clear at the start of every line
  int shift = 0;       // kShifted: dots the line moves along
  int stripeHalf = 0;  // kCentreSeam without the application marker: half the seam's width
  int groupBytes = 1;  // column bytes turned together: 8 x groupBytes lines fill the block area
  int cachedGroup = -1;
  const BYTE* marks = nullptr;  // landscape: which columns have a dot (MarkColumnDots)
  BYTE* Area(WorkArea a) const { return p->workBuffers[0] + static_cast<size_t>(a) * kWorkAreaSize; }
  int GroupLines() const { return 8 * groupBytes; }
  // Lines go out exactly as read: no mirror, placement or stripe changes them.
  bool Plain() const {
    return !mirror && placement != TapePlacement::kBlankStart && placement != TapePlacement::kShifted && !stripeHalf;
  }
};

bool BandIsSendable(const PDEV* p) {
  if (p->surfaceKind != kSurfaceBandBitmap || p->currentBand < 0 || p->currentBand >= kMaxBands) return false;
  INT32 flags = p->bands[p->currentBand].flags;
  return (flags & kBandOrdinary) && !(flags & (kBandRepeated | kBandLooping));
}

const TAPE_TABLE* PaperRow(const PRIVATE_DEVMODE* dm) {
  int row = FindTapeRow(dm->dmPublic.dmPaperSize);
  return row < 0 ? nullptr : &kTapeTable[row];
}

// Cut at the end of the label: the feed after the last printed line can be trimmed. Rows that fix their
// length keep it.
bool TrimWanted(const PRIVATE_DEVMODE* dm, bool marked) {
  if (marked) return (dm->appFlags & kAppFlagAutoCutOffset) != 0;
  const TAPE_TABLE* row = PaperRow(dm);
  DWORD flags = row ? row->flags : 0;
  return dm->autoCutAtEnd && !(flags & TAPE_FLAG_FIXED_LENGTH);
}

Band MakeBand(PDEV* p, int dpi) {
  const PRIVATE_DEVMODE* dm = p->dm;
  const BAND_ENTRY& e = p->bands[p->currentBand];
  const bool portrait = p->orientationCopy == 1;
  const bool marked = IsMarked(dm);
  const TAPE_TABLE* row = PaperRow(dm);
  const int dotsPerLine = portrait ? e.drawnWidth : e.drawnHeight;
  const int bytesPerLine = (dotsPerLine + 7) / 8;
  return Band{
      .p = p,
      .view = BandBitmapView(p),
      .dpi = dpi,
      .dotsPerLine = dotsPerLine,
      .lineCount = portrait ? e.drawnHeight : e.drawnWidth,
      .bytesPerLine = bytesPerLine,
      .sentDots = dotsPerLine,
      .portrait = portrait,
      .mirror = dm->mirrorIndex >= 0 && dm->mirrorIndex <= 1 && kMirrorTable[dm->mirrorIndex].value == 1,
      .raw = marked && dm->appRasterMode == 1,
      .trim = TrimWanted(dm, marked),
      .marked = marked,
      .placement = row ? row->placement : TapePlacement::kPlain,
      .groupBytes = std::clamp(static_cast<int>(kWorkAreaSize) / std::max(8 * bytesPerLine, 1), 1, kMaxGroupBytes),
  };
}

void SetPlacement(Band& b) {
  switch (b.placement) {
    case TapePlacement::kBlankStart:
      b.blankStart = BlankWidth275(b.p);
      break;
    case TapePlacement::kShifted:
      b.sentDots = LineWidth276(b.p);
      b.shift = Shift276(b.p);
      break;
    case TapePlacement::kCentreSeam:
      // A label application places its own dots across the seam.
      if (!b.marked) b.stripeHalf = CentreStripeHalfWidth(b.dpi);
      break;
    case TapePlacement::kPlain:
      break;
  }
}

// Polarity: unless raw, 1 becomes a printed dot. A landscape page learns in the same pass which of its
// columns (tape lines) have a dot.
void PreparePage(Band& b) {
  if (!b.portrait && b.view.rowBytes > 0 && static_cast<size_t>(b.view.rowBytes) <= kWorkAreaSize - kMarksOffset) {
    BYTE* marks = b.Area(kAreaMirror) + kMarksOffset;
    MarkColumnDots(&b.view, b.dotsPerLine, !b.raw, marks);
    b.marks = marks;
  } else if (!b.raw) {
    InvertBitmap(&b.view);
  }
}

// Line i across the tape: a bitmap row of a portrait page, a bitmap column of a landscape page (turned
// a group of columns at a time so that the page's bottom edge is the first dot).
BYTE* LineAt(Band& b, int i) {
  if (b.portrait) {
    BYTE* row = b.view.bits + static_cast<size_t>(i) * b.view.rowBytes;
    if (b.raw && b.dotsPerLine % 8) row[b.bytesPerLine - 1] &= static_cast<BYTE>(0xFF << (8 - b.dotsPerLine % 8));
    return row;
  }
  BYTE* block = b.Area(kAreaBlock);
  int group = i / b.GroupLines();
  if (group != b.cachedGroup) {
    b.cachedGroup = group;
    int c = group * b.groupBytes;
    TransposeColumnGroup(&b.view, block, static_cast<size_t>(b.bytesPerLine), c,
                         std::clamp(b.view.rowBytes - c, 1, b.groupBytes), b.dotsPerLine);
  }
  return block + static_cast<size_t>(i - group * b.GroupLines()) * b.bytesPerLine;
}

bool LineHasDot(Band& b, int i) {
  if (b.marks) return (b.marks[i / 8] >> (7 - i % 8)) & 1;
  return !IsBlankLine(LineAt(b, i), static_cast<size_t>(b.bytesPerLine));
}

// The label's lines: feed and lead blank lines, the printed lines lead..printed-1, then the trailing
// margin. The label-length packet announces feed + printed + trailingMargin.
struct Lengths {
  UINT32 lead = 0;            // blank lines before the first line with a dot
  UINT32 printed = 0;         // lines that carry the page
  UINT32 trailingMargin = 0;  // blank lines after them when the tape is cut at the end
  UINT32 feed = 0;            // extra blank feed of a page without a dot
};

Lengths MeasureLabel(Band& b) {
  Lengths l;
  bool found = false;
  for (int i = 0; i < b.lineCount; ++i) {
    if (!LineHasDot(b, i)) {
      if (!found) ++l.lead;
      continue;
    }
    found = true;
    l.printed = static_cast<UINT32>(i) + 1;
    if (!b.trim) break;
  }
  if (!b.trim && found) l.printed = static_cast<UINT32>(b.lineCount);
  UINT32 tenMm = static_cast<UINT32>(TenMillimetreLines(b.dpi));
  if (l.printed == 0) {
    l.printed = static_cast<UINT32>(b.lineCount);
    if (b.trim) l.feed = tenMm;
  } else if (b.trim) {
    l.trailingMargin = std::min(l.lead, tenMm);
  }
  if (b.marked && (b.p->dm->appFlags & kAppFlagAutoCutOffset)) {
    // The merge keeps the offset within the longest label.
    INT64 offset = std::clamp<INT32>(b.p->dm->appOffset, 0, kMaxLabelLength);
    l.trailingMargin = static_cast<UINT32>(b.dpi * offset / 254);
  }
  return l;
}

// The cable tape has an unprinted strip at its start: the line is placed with its first dots clear.
const BYTE* LineWithBlankStart(Band& b, const BYTE* line, bool dot) {
  BYTE* out = b.Area(kAreaAssembly);
  std::memset(out, 0, static_cast<size_t>(b.bytesPerLine));
  if (dot) BlankStartPlacement(line, b.dotsPerLine, out, b.blankStart, b.mirror);
  return out;
}

// The 36 mm cable tape is printed through the 36 mm tape's printable width, moved by the difference of
// margins.
const BYTE* ShiftedLine(Band& b, const BYTE* line, bool dot) {
  BYTE* out = b.Area(kAreaAssembly);
  std::memset(out, 0, static_cast<size_t>((b.sentDots + 7) / 8));
  if (!dot) return out;
  if (b.mirror) {
    MirrorRasterLine(line, b.dotsPerLine, b.Area(kAreaMirror), 0);
    line = b.Area(kAreaMirror);
  }
  ShiftedPlacement(line, b.dotsPerLine, out, b.sentDots, b.shift);
  return out;
}

const BYTE* LineToSend(Band& b, BYTE* line, bool dot) {
  if (b.placement == TapePlacement::kBlankStart) return LineWithBlankStart(b, line, dot);
  if (b.placement == TapePlacement::kShifted) return ShiftedLine(b, line, dot);
  if (!dot) return line;
  if (b.mirror) {
    MirrorRasterLine(line, b.dotsPerLine, b.Area(kAreaMirror), 0);
    return b.Area(kAreaMirror);
  }
  if (b.stripeHalf) BlankCentreStripe(line, b.dotsPerLine, b.stripeHalf, b.dpi);
  return line;
}

// Lines from..to-1. A landscape group of plain lines that fits in the output buffer is turned straight
// into it, between the raster headers.
void WriteLines(Band& b, RASTER_LINE_SINK& sink, int from, int to) {
  const int group = b.GroupLines();
  const bool direct = !b.portrait && b.Plain() && static_cast<int>(sink.bytes) == b.bytesPerLine;
  for (int i = from; i < to;) {
    if (direct && i % group == 0 && i + group <= to && i + group <= 8 * b.view.rowBytes) {
      if (BYTE* at = ReserveRasterLines(sink, static_cast<UINT32>(group))) {
        TransposeColumnGroup(&b.view, at, sink.Stride(), i / 8, b.groupBytes, b.dotsPerLine);
        i += group;
        continue;
      }
    }
    BYTE* line = LineAt(b, i);
    bool dot = b.marks ? LineHasDot(b, i) : !IsBlankLine(line, static_cast<size_t>(b.bytesPerLine));
    SendRasterLine(sink, LineToSend(b, line, dot));
    ++i;
  }
}

}  // namespace

void SendBandRaster(PDEV* p) {
  if (!IsValidPdev(p) || !BandIsSendable(p) || !BandBitmapView(p).bits || !p->workBuffers[0]) return;
  if (!p->headerSent) SendJobHeader(p);
  int dpi = GetDpi(p->dm->resolutionIndex);
  if (dpi < 0) return;
  Band b = MakeBand(p, dpi);
  PreparePage(b);
  SetPlacement(b);
  RASTER_LINE_SINK sink = MakeRasterLineSink(p, b.sentDots);
  const BYTE* blank = b.Area(kAreaBlank);
  std::memset(b.Area(kAreaBlank), 0, std::min<size_t>(sink.bytes, kWorkAreaSize));
  Lengths l = MeasureLabel(b);
  WriteLabelLengthPacket(p, l.trailingMargin + l.feed + l.printed);
  WriteLeadPacket(p, l.lead);
  SendRasterLines(sink, blank, l.feed + l.lead);
  WriteLines(b, sink, static_cast<int>(l.lead), static_cast<int>(l.printed));
  SendRasterLines(sink, blank, l.trailingMargin);
}
