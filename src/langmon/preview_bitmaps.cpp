#include "langmon/preview_bitmaps.h"

#include <algorithm>

#include "common/scoped_handles.h"
#include "driver/common/string_helpers.h"
#include "langmon/data_path.h"
#include "langmon/job_logs.h"
#include "langmon/job_user.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_text.h"
#include "langmon/port_guard.h"
#include "langmon/preview_image.h"
#include "langmon/preview_ini.h"

namespace {

// A page image up to this size is announced to the viewer every 113280 / size pages.
constexpr UINT64 kViewerAnnounceBytes = 113280;
// Neither preview buffer may grow beyond this (3000 mm of the widest tape at 720 dpi stays far inside).
constexpr UINT64 kPreviewBufferLimit = UINT64(256) << 20;
constexpr UINT kPageLimitText = 104;
// The viewer's command line carries the INI path in quotes, in the command's 256-character title.
constexpr int kViewerPathChars = 255;

DWORD RoundUp4(DWORD n) { return (n + 3) & ~3u; }

bool IsAppPreview(const LM_PORT_RECORD* port) { return TestEscapeFlag(port, kEscapePreviewBlock); }

// A printer name that stays one file name: no folder separators, quotes or control characters.
bool IsPlainName(LPCWSTR name) {
  for (LPCWSTR c = name; *c; ++c)
    if (*c < 0x20 || *c == u'\\' || *c == u'/' || *c == u':' || *c == u'"') return false;
  return name[0] != 0;
}

bool HasQuoteOrControl(LPCWSTR text) {
  for (LPCWSTR c = text; *c; ++c)
    if (*c < 0x20 || *c == u'"') return true;
  return false;
}

// The page's lines the buffers hold: a label longer than them is cut at their end.
DWORD HeldLines(const LM_PORT_RECORD* port) {
  if (!port->PreviewStride || !port->TapeStride) return 0;
  DWORD capacity = std::min(port->PageBufferBytes / port->PreviewStride, port->TapeImageBytes / port->TapeStride);
  return std::min(port->PageLines, capacity);
}

// The bitmap's path for this page; false when it would not fit a path.
bool PagePath(LM_PORT_RECORD* port, DWORD page, LPWSTR path) {
  if (IsAppPreview(port)) {
    LM_PREVIEW_BLOCK& block = port->PreviewBlock;
    block.path[kLmPathChars - 1] = 0;
    if (lstrlenW(block.path) + 14 >= kLmPathChars) return false;  // up to 10 digits and ".bmp"
    FormatStringW(path, kLmPathChars, u"%s%d.bmp", block.path, ++port->AppPreviewCounter);
    return EnsureLogDir(path);
  }
  if (!IsPlainName(port->PrinterName) ||
      lstrlenW(port->PreviewFolder) + lstrlenW(port->PrinterName) + 21 >= kLmPathChars)  // "_PreviewBmp_00000.bmp"
    return false;
  FormatStringW(path, kLmPathChars, u"%s%s%s_%05d.bmp", port->PreviewFolder, port->PrinterName, u"_PreviewBmp",
                int(page));
  return true;
}

// The page as a picture: across the tape for orientation 1, else turned so the label runs across.
bool WritePage(LM_PORT_RECORD* port, LPCWSTR path, SECURITY_ATTRIBUTES* rights) {
  DWORD lines = HeldLines(port);
  if (port->PageLines && !lines) return false;
  PlaceLines(port->TapeImage, port->TapeStride, port->PageBuffer, port->PreviewStride,
             std::min(port->PreviewLineBytes, port->PreviewStride), lines, port->PreviewMargin1);
  DWORD padded = std::min((lines + 7) / 8 * 8, port->TapeImageBytes / port->TapeStride);
  ZeroMemory(port->TapeImage + size_t(lines) * port->TapeStride, size_t(padded - lines) * port->TapeStride);
  if (port->PreviewOrientation == 1)
    return WriteBitmapFile(path, PreviewPicture{port->TapeImage, port->TapeDots, lines, port->TapeStride}, rights);
  DWORD rowStride = 0;
  GlobalBlock<BYTE> turned(RotateBand(port->TapeImage, port->TapeStride, port->TapeDots, lines, &rowStride));
  if (!turned) return false;
  return WriteBitmapFile(path, PreviewPicture{turned.get(), lines, port->TapeDots, rowStride}, rights);
}

// The viewer hears of a page every k pages, k from the size of a page image (an empty image: every page).
bool AnnouncesPage(const LM_PORT_RECORD* port, DWORD page) {
  UINT64 bytes = UINT64(port->PageLines) * port->PreviewStride;
  UINT64 k = bytes ? std::max<UINT64>(kViewerAnnounceBytes / bytes, 1) : 1;
  return page % k == 0;
}

void TellPageLimit(LM_PORT_RECORD* port) {
  WCHAR format[kLmPathChars] = {0};
  WCHAR text[kLmPathChars] = {0};
  LoadMessageText(kPageLimitText, format, kLmPathChars);
  FormatStringW(text, kLmPathChars, format, int(kPreviewPageLimit));
  LmPortNames names = ReadPortNames(port);
  SendMessageBox(port, port->MonitorSession, text, names.DriverName, kStyleErrorReport, IDOK, true);
}

bool AfterViewerPage(LM_PORT_RECORD* port, DWORD page) {
  if (page != 1) {
    if (AnnouncesPage(port, page)) ViewerSend(port, page, 0);
    return true;
  }
  WCHAR ini[kLmPathChars];
  bool written = false;
  {
    ActAsFileUser user(port);
    FileAttributes rights(UserFileDescriptor());
    written = user.ok() && PreviewIniPath(port, ini) && WritePreviewIni(port, ini, rights.get());
  }
  if (!written || !StartViewer(port, ini)) {
    port->DetailCode = kDetailViewerStart;
    return false;
  }
  return true;
}

// The page's file, written as the job's owner with the rights of that user and of SYSTEM only.
bool WritePageFile(LM_PORT_RECORD* port, DWORD page) {
  ActAsFileUser user(port);
  if (!user.ok()) return false;
  FileAttributes rights(UserFileDescriptor());
  WCHAR path[kLmPathChars];
  return PagePath(port, page, path) && WritePage(port, path, rights.get());
}

// Writes the page's bitmap, or nothing when the page is outside what the job previews.
bool ProducePage(LM_PORT_RECORD* port) {
  DWORD page = port->PageNumber + 1;
  if (!IsAppPreview(port)) {
    if (port->PageLimitReached) return true;
    if (page > kPreviewPageLimit) {
      ViewerSend(port, page - 1, 0);
      port->PageLimitReached = 1;
      TellPageLimit(port);
      return true;
    }
  } else if (page < port->PreviewBlock.firstPage || page > port->PreviewBlock.lastPage) {
    return true;
  }
  if (!WritePageFile(port, page)) return false;
  return IsAppPreview(port) || AfterViewerPage(port, page);
}

}  // namespace

bool PreviewIniPath(LM_PORT_RECORD* port, LPWSTR path) {
  path[0] = 0;
  if (!IsPlainName(port->PrinterName) || HasQuoteOrControl(port->PreviewFolder)) return false;
  if (lstrlenW(port->PreviewFolder) + lstrlenW(port->PrinterName) + 12 > kViewerPathChars) return false;
  FormatStringW(path, kLmPathChars, u"%s%s%s.ini", port->PreviewFolder, port->PrinterName, u"_Preview");
  return true;
}

bool WritePreviewBitmaps(LM_PORT_RECORD* port) {
  if (!port->PreviewMode || (!port->PreviewViewer && !IsAppPreview(port))) return true;
  port->PreviewFolder[kLmPathChars - 1] = 0;  // the manager's answer need not end inside the field
  if (!port->PageBuffer || !port->TapeImage) return true;  // no label reached the page yet
  bool ok = ProducePage(port);
  ZeroMemory(port->PageBuffer, port->PageBufferBytes);
  port->PageWritePointer = port->PageBuffer;
  ++port->PageNumber;
  if (!ok && !port->DetailCode) port->DetailCode = kDetailPreviewWrite;
  return ok;
}

bool AllocPreviewPage(LM_PORT_RECORD* port, DWORD lines) {
  FreePreviewPage(port);
  port->TapeBytes = (port->TapeDots + 7) / 8;
  port->TapeStride = RoundUp4(port->TapeBytes) & 0xFFFF;
  UINT64 pageBytes = UINT64(lines) * port->PreviewStride;
  UINT64 imageBytes = (UINT64(lines) + 31) / 32 * 32 * port->TapeStride;
  if (pageBytes && imageBytes && pageBytes <= kPreviewBufferLimit && imageBytes <= kPreviewBufferLimit) {
    port->PageBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, SIZE_T(pageBytes)));
    port->TapeImage = static_cast<BYTE*>(GlobalAlloc(GPTR, SIZE_T(imageBytes)));
  }
  if (!port->PageBuffer || !port->TapeImage) {
    FreePreviewPage(port);
    port->DetailCode = kDetailPreviewAlloc;
    return false;
  }
  port->PageBufferBytes = DWORD(pageBytes);
  port->TapeImageBytes = DWORD(imageBytes);
  port->PageWritePointer = port->PageBuffer;
  return true;
}

void FreePreviewPage(LM_PORT_RECORD* port) {
  if (port->PageBuffer) GlobalFree(port->PageBuffer);
  if (port->TapeImage) GlobalFree(port->TapeImage);
  port->PageBuffer = port->PageWritePointer = port->TapeImage = nullptr;
  port->PageBufferBytes = port->TapeImageBytes = 0;
}

void EndPreviewPages(LM_PORT_RECORD* port) {
  FreePreviewPage(port);
  port->PageLines = 0;
  port->PageNumber = 0;
  port->PageLimitReached = 0;
}
