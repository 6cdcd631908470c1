#include "driver/gdi/band_raster.h"

#include <algorithm>
#include <cstring>

#include "driver/common/model_tables.h"
#include "driver/gdi/job_header.h"
#include "driver/gdi/raster_line.h"
#include "driver/gdi/raster_utils.h"

namespace {

enum WorkArea { kAreaBlock, kAreaBlank, kAreaMirror, kAreaAssembly };
// The column marks of a landscape page share the mirror area, above the one line it holds.
constexpr size_t kMarksOffset = kWorkAreaSize / 2;

// What one call works with. Counts along the tape are 32-bit: a long landscape label at 360 dpi runs
// past what 16 bits hold.
struct Band {
  PDEV* p;
  BITMAP_DESC view;  // the band bitmap's bits
  int dpi, D, N, B, W;
  bool portrait, mirror, raw, trim, marked;
  int paperCode;
  int h275 = 0, shift276 = 0, stripeHalf = 0;
  int groupBytes = 1;           // column bytes turned together: 8 x groupBytes lines fill the block area
  int cachedGroup = -1;
  const BYTE* marks = nullptr;  // landscape: which columns have a dot (MarkColumnDots)
  BYTE* Area(WorkArea a) const { return p->workBuffers[0] + static_cast<size_t>(a) * kWorkAreaSize; }
  int GroupLines() const { return 8 * groupBytes; }
  // Lines go out exactly as read: no mirror, placement or stripe changes them.
  bool Plain() const { return !mirror && paperCode != 275 && paperCode != 276 && !stripeHalf; }
};

bool BandIsSendable(const PDEV* p) {
  if (p->surfaceKind != kSurfaceBandBitmap || p->currentBand < 0 || p->currentBand >= kMaxBands) return false;
  INT32 flags = p->bands[p->currentBand].flags;
  return (flags & 0x1) && !(flags & 0xC);
}

// Cut at the end of the label: the feed after the last printed line can be trimmed. Rows that fix their
// length keep it.
bool TrimWanted(const PRIVATE_DEVMODE* dm, bool marked) {
  if (marked) return (dm->appFlags & kAppFlagAutoCutOffset) != 0;
  int row = FindTapeRow(dm->dmPublic.dmPaperSize);
  DWORD flags = row < 0 ? 0 : kTapeTable[row].flags;
  return dm->autoCutAtEnd && !(flags & TAPE_FLAG_FIXED_LENGTH);
}

Band MakeBand(PDEV* p, int dpi) {
  const PRIVATE_DEVMODE* dm = p->dm;
  const BAND_ENTRY& e = p->bands[p->currentBand];
  Band b{p, BandBitmapView(p), dpi, 0, 0, 0, 0, p->orientationCopy == 1, false, false, false, IsMarked(dm),
         dm->dmPublic.dmPaperSize};
  b.D = b.portrait ? e.drawnWidth : e.drawnHeight;
  b.N = b.portrait ? e.drawnHeight : e.drawnWidth;
  b.B = (b.D + 7) / 8;
  b.W = b.D;
  b.mirror = dm->mirrorIndex >= 0 && dm->mirrorIndex <= 1 && kMirrorTable[dm->mirrorIndex].value == 1;
  b.raw = b.marked && dm->appRasterMode == 1;
  b.trim = TrimWanted(dm, b.marked);
  b.groupBytes = std::clamp(static_cast<int>(kWorkAreaSize) / std::max(8 * b.B, 1), 1, 8);
  return b;
}

void SetPlacement(Band& b) {
  if (b.paperCode == 275) b.h275 = BlankWidth275(b.p);
  if (b.paperCode == 276) {
    b.W = LineWidth276(b.p);
    b.shift276 = Shift276(b.p);
  }
  if (b.paperCode == 277 && !b.marked) b.stripeHalf = CentreStripeHalfWidth(b.dpi);
}

// Polarity: unless raw, 1 becomes a printed dot. A landscape page learns in the same pass which of its
// columns (tape lines) have a dot.
void PreparePage(Band& b) {
  if (!b.portrait && b.view.rowBytes > 0 && static_cast<size_t>(b.view.rowBytes) <= kWorkAreaSize - kMarksOffset) {
    BYTE* marks = b.Area(kAreaMirror) + kMarksOffset;
    MarkColumnDots(&b.view, b.D, !b.raw, marks);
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
    if (b.raw && b.D % 8) row[b.B - 1] &= static_cast<BYTE>(0xFF << (8 - b.D % 8));
    return row;
  }
  BYTE* block = b.Area(kAreaBlock);
  int group = i / b.GroupLines();
  if (group != b.cachedGroup) {
    b.cachedGroup = group;
    int c = group * b.groupBytes;
    TransposeColumnGroup(&b.view, block, static_cast<size_t>(b.B), c, std::clamp(b.view.rowBytes - c, 1, b.groupBytes),
                         b.D);
  }
  return block + static_cast<size_t>(i - group * b.GroupLines()) * b.B;
}

bool LineHasDot(Band& b, int i) {
  if (b.marks) return (b.marks[i / 8] >> (7 - i % 8)) & 1;
  return !IsBlankLine(LineAt(b, i), static_cast<size_t>(b.B));
}

struct Lengths {
  UINT32 lead = 0, P = 0, M = 0, F = 0;
};

Lengths MeasureLabel(Band& b) {
  Lengths l;
  bool found = false;
  for (int i = 0; i < b.N; ++i) {
    if (!LineHasDot(b, i)) {
      if (!found) ++l.lead;
      continue;
    }
    found = true;
    l.P = static_cast<UINT32>(i) + 1;
    if (!b.trim) break;
  }
  if (!b.trim && found) l.P = static_cast<UINT32>(b.N);
  UINT32 tenMm = static_cast<UINT32>(TenMillimetreLines(b.dpi));
  if (l.P == 0) {
    l.P = static_cast<UINT32>(b.N);
    if (b.trim) l.F = tenMm;
  } else if (b.trim) {
    l.M = std::min(l.lead, tenMm);
  }
  if (b.marked && (b.p->dm->appFlags & kAppFlagAutoCutOffset)) {
    // The merge keeps the offset within the longest label.
    INT64 offset = std::clamp<INT32>(b.p->dm->appOffset, 0, kMaxLabelLength);
    l.M = static_cast<UINT32>(b.dpi * offset / 254);
  }
  return l;
}

// The 275 tape has an unprinted strip at its start: the line is placed with its first h dots clear.
const BYTE* Line275(Band& b, const BYTE* line, bool dot) {
  BYTE* out = b.Area(kAreaAssembly);
  std::memset(out, 0, static_cast<size_t>(b.B));
  if (dot) BlankStartPlacement(line, b.D, out, b.h275, b.mirror);
  return out;
}

// The 276 tape is printed through the 264 tape's printable width, moved by the difference of margins.
const BYTE* Line276(Band& b, const BYTE* line, bool dot) {
  BYTE* out = b.Area(kAreaAssembly);
  std::memset(out, 0, static_cast<size_t>((b.W + 7) / 8));
  if (!dot) return out;
  if (b.mirror) {
    MirrorRasterLine(line, b.D, b.Area(kAreaMirror), 0);
    line = b.Area(kAreaMirror);
  }
  ShiftedPlacement(line, b.D, out, b.W, b.shift276);
  return out;
}

const BYTE* LineToSend(Band& b, BYTE* line, bool dot) {
  if (b.paperCode == 275) return Line275(b, line, dot);
  if (b.paperCode == 276) return Line276(b, line, dot);
  if (!dot) return line;
  if (b.mirror) {
    MirrorRasterLine(line, b.D, b.Area(kAreaMirror), 0);
    return b.Area(kAreaMirror);
  }
  // The 277 tape is two strips joined down the middle; the seam takes no dots.
  if (b.stripeHalf) BlankCentreStripe(line, b.D, b.stripeHalf, b.dpi);
  return line;
}

// Lines from..to-1. A landscape group of plain lines that fits in the output buffer is turned straight
// into it, between the raster headers.
void WriteLines(Band& b, RASTER_LINE_SINK& sink, int from, int to) {
  const int group = b.GroupLines();
  const bool direct = !b.portrait && b.Plain() && static_cast<int>(sink.bytes) == b.B;
  for (int i = from; i < to;) {
    if (direct && i % group == 0 && i + group <= to && i + group <= 8 * b.view.rowBytes) {
      if (BYTE* at = ReserveRasterLines(sink, static_cast<UINT32>(group))) {
        TransposeColumnGroup(&b.view, at, sink.Stride(), i / 8, b.groupBytes, b.D);
        i += group;
        continue;
      }
    }
    BYTE* line = LineAt(b, i);
    bool dot = b.marks ? LineHasDot(b, i) : !IsBlankLine(line, static_cast<size_t>(b.B));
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
  RASTER_LINE_SINK sink = MakeRasterLineSink(p, b.W);
  const BYTE* blank = b.Area(kAreaBlank);
  std::memset(b.Area(kAreaBlank), 0, std::min<size_t>(sink.bytes, kWorkAreaSize));
  Lengths l = MeasureLabel(b);
  WriteLabelLengthPacket(p, l.M + l.F + l.P);
  WriteLeadPacket(p, l.lead);
  SendRasterLines(sink, blank, l.F + l.lead);
  WriteLines(b, sink, static_cast<int>(l.lead), static_cast<int>(l.P));
  SendRasterLines(sink, blank, l.M);
}
