// The preview's side of the walk: each label opens a page (the buffer for 3000 mm of lines is made at
// the first one), each raster line is copied in at the printable width, and a page that holds lines is
// finished when the next label starts or the job ends. Lines never go past the buffer: a label longer
// than 3000 mm is previewed up to the buffer's end.
#include "langmon/preview_feed.h"

#include <algorithm>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/port_record.h"
#include "langmon/preview_bitmaps.h"

namespace {

constexpr DWORD kRasterHeaderBytes = 8;
constexpr BYTE kLastByteMask[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

DWORD BufferLines(const LM_PORT_RECORD* port) { return port->Dpi * 15000 / 127; }

bool HoldsLines(const LM_PORT_RECORD* port) { return port->PageBuffer && port->PageWritePointer > port->PageBuffer; }

bool FirstPage(LM_PORT_RECORD* port) {
  if (port->PreviewStride == 0) {  // no tape row gave a width to preview at
    port->DetailCode = kDetailPreviewAlloc;
    return false;
  }
  port->PageBufferBytes = BufferLines(port) * port->PreviewStride;
  if (!AllocPreviewPage(port, BufferLines(port))) return false;
  port->PageWritePointer = port->PageBuffer;
  return true;
}

}  // namespace

void SetPreviewGeometry(LM_PORT_RECORD* port, DWORD printableDots, DWORD tapeDots, DWORD margin1, DWORD margin3) {
  port->PreviewDpi = port->Dpi;
  port->PreviewLineDots = printableDots;
  port->PreviewLineBytes = (printableDots + 7) / 8;
  port->PreviewStride = (port->PreviewLineBytes + 3) & ~DWORD(3);
  port->TapeDots = tapeDots;
  port->PreviewMargin1 = margin1;
  port->PreviewMargin3 = margin3;
}

bool PreviewStartLabel(LM_PORT_RECORD* port, DWORD lengthDots) {
  if (!port->PreviewMode) return true;
  if (HoldsLines(port) && !WritePreviewBitmaps(port)) return false;
  if (!port->PageBuffer && !FirstPage(port)) return false;
  port->PageLines = std::min(lengthDots, BufferLines(port));
  return true;
}

bool PreviewAddLines(LM_PORT_RECORD* port, const BYTE* block) {
  if (!port->PreviewMode || !port->PageBuffer || !port->PageWritePointer) return true;
  DWORD dots = block[6] | (DWORD(block[7]) << 8), lines = block[5];
  DWORD inBytes = (dots + 7) / 8;
  DWORD keptDots = std::min(dots, port->PreviewLineDots);
  DWORD keptBytes = (keptDots + 7) / 8;
  const BYTE* in = block + kRasterHeaderBytes;
  BYTE* end = port->PageBuffer + port->PageBufferBytes;
  for (DWORD l = 0; l < lines && port->PageWritePointer + port->PreviewStride <= end; ++l, in += inBytes) {
    BYTE* to = port->PageWritePointer;
    std::memset(to, 0, port->PreviewStride);
    std::memcpy(to, in, keptBytes);
    if (keptDots < dots && keptBytes) to[keptBytes - 1] &= kLastByteMask[keptDots % 8];
    if (port->MirrorOverride) MirrorLine(port, to, keptDots);
    port->PageWritePointer += port->PreviewStride;
  }
  return true;
}

bool PreviewFinishPage(LM_PORT_RECORD* port) {
  if (!port->PreviewMode || !HoldsLines(port)) return true;
  return WritePreviewBitmaps(port);
}
