#include "langmon/preview_feed.h"

#include <algorithm>

#include "langmon/data_path.h"
#include "langmon/port_record.h"
#include "langmon/preview_bitmaps.h"

namespace {

// A preview page holds the lines of 3000 mm.
DWORD PageBufferLines(const LM_PORT_RECORD* port) { return DWORD(UINT64(port->Dpi) * 15000 / 127); }

constexpr BYTE kLastByteMasks[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

}  // namespace

bool PreviewStartLabel(LM_PORT_RECORD* port, DWORD lengthDots) {
  if (!port->PreviewMode) return true;
  if (port->PageBuffer && port->PageWritePointer != port->PageBuffer && !WritePreviewBitmaps(port)) return false;
  port->PageLines = lengthDots;
  if (port->PageBuffer) return true;
  if (!port->Dpi) {
    port->DetailCode = kDetailPreviewAlloc;
    return false;
  }
  return AllocPreviewPage(port, PageBufferLines(port));
}

bool PreviewAddLines(LM_PORT_RECORD* port, const BYTE* rasterBlock) {
  if (!port->PreviewMode || !port->PageBuffer) return true;
  DWORD lines = rasterBlock[5];
  DWORD dots = DWORD(rasterBlock[6]) | (DWORD(rasterBlock[7]) << 8);
  DWORD lineBytes = (dots + 7) / 8;
  DWORD kept = std::min(dots, port->PreviewLineDots);  // the printable width
  const BYTE* line = rasterBlock + 8;
  for (DWORD i = 0; i < lines; ++i, line += lineBytes) {
    BYTE* row = CopyPreviewLine(port, line, (kept + 7) / 8);
    if (!row) break;  // a label longer than the page is cut at its end
    if (kept % 8) row[(kept - 1) / 8] &= kLastByteMasks[kept % 8];
    if (port->MirrorOverride && kept) MirrorLine(port, row, kept);
  }
  return true;
}

bool PreviewFinishPage(LM_PORT_RECORD* port) { return WritePreviewBitmaps(port); }
