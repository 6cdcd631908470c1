// The test labels go to the printer as raw documents: the job header, then the stored stream of one
// depth, written in pieces of at most 1024 bytes.
#include "driver/ui/test_print.h"

#include <winspool.h>

#include <cstring>

#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/common/resource_helpers.h"
#include "driver/ui/device_port_check.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/ui_module.h"
#include "driver/ui/tape_status_request.h"

#if defined(ORBELL_MODEL_A)

namespace {

// The first index is the tape row, the second the depth less one: row 1 at depth 3 is resource
// 2103.
constexpr WORD kPatternIds[2][7] = {{2001, 2002, 2003, 2004, 2005, 2006, 2007},
                                    {2101, 2102, 2103, 2104, 2105, 2106, 2107}};
constexpr DWORD kWritePiece = 1024;
constexpr UINT kDocumentName = 629;
constexpr int kTextChars = 512;

// Writes each character low byte first and no terminator, so the target must already be zeroed.
void PutWide(BYTE* at, const char16_t* text) {
  for (size_t i = 0; text[i]; ++i) {
    at[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    at[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
}

// Moves on by what the spooler really took, so a partly taken piece is continued from where it
// stopped. When all is taken, 2500 bytes go out as 1024, 1024 and 452.
bool WriteAll(HANDLE printer, const BYTE* data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = size < kWritePiece ? size : kWritePiece;
    // A write that takes nothing would repeat for ever.
    if (!WritePrinter(printer, const_cast<BYTE*>(data), piece, &written) || written == 0 || written > piece) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

bool AskTapeRow(const UI_CONTEXT* context, int* row) {
  // Zeroed, so the row is never worked out from stray stack bytes.
  BYTE block[kTapeStatusBlockSize] = {};
  const bool answered = AskTapeStatusBlock(context->printerName, block, 0, true);
  *row = TestPatternRow(answered, block);
  return answered;
}

void ShowCommunicationError(HWND page, const UI_CONTEXT* context) {
  WCHAR text[kTextChars] = {};
  LoadStringText(GetUiModuleHandle(), kPrinterInfoErrorText, text, kTextChars);
  MessageBoxW(page, text, context->printerName, MB_SETFOREGROUND | MB_ICONINFORMATION);
}

// One document; false when the loop must end.
bool PrintOne(HANDLE printer, WORD id, const BYTE* header, DOC_INFO_1W* doc) {
  HMODULE module = GetUiModuleHandle();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), u"PRNDATA");
  const DWORD size = found ? SizeofResource(module, found) : 0;
  HGLOBAL loaded = size ? LoadResource(module, found) : nullptr;
  const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  // A missing or empty resource ends the whole run, whereas a document or page that cannot be
  // started answers true and lets the next pattern be tried.
  if (!bytes) return false;
  if (!StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(doc))) return true;
  if (!StartPagePrinter(printer)) {
    EndDocPrinter(printer);
    return true;
  }
  // The header must reach the printer before the stream, and if it fails the stream is not sent.
  const bool written = WriteAll(printer, header, kTestPrintHeaderSize) && WriteAll(printer, bytes, size);
  // The page and the document are closed after a failed write as well, so the job is not left open
  // in the spooler.
  EndPagePrinter(printer);
  EndDocPrinter(printer);
  return written;
}

}  // namespace

// No row is given without an answer, when byte 2 is nonzero or when the width is 0 or 255. Widths
// 1, 11, 81 and 91 use row 0, all others row 1.
int TestPatternRow(bool answered, const BYTE* block) {
  if (!answered || !block || block[2] != 0 || block[3] == 0 || block[3] == 255) return kNoPatternRow;
  const BYTE width = block[3];
  return width == 1 || width == 11 || width == 81 || width == 91 ? 0 : 1;
}

// Picks the chosen depth and its neighbours, leaving out those outside 1 to 7: depth 4 gives 3, 4
// and 5, depth 7 gives 6 and 7. A depth out of range counts as 1. Only the first `count` entries
// of ids are written.
int SelectTestPatterns(int depth, int row, WORD ids[3]) {
  if (row != 0 && row != 1) return 0;
  const int c = depth >= 1 && depth <= 7 ? depth : 1;
  int count = 0;
  for (int d = c - 1; d <= c + 1; ++d) {
    if (d >= 1 && d <= 7) ids[count++] = kPatternIds[row][d - 1];
  }
  return count;
}

// Fields sit at fixed offsets in a zeroed buffer, so any byte not set here goes out as 0. The
// checksum is taken after all of them.
void BuildTestPrintHeader(short paperSize, BYTE h[kTestPrintHeaderSize]) {
  std::memset(h, 0, kTestPrintHeaderSize);
  h[0] = 0x1B, h[1] = 0x7B, h[2] = 0x8B, h[3] = 0x7B;
  h[6] = 'S', h[7] = 'T';
  const int row = FindTapeRow(paperSize);
  // A paper size with no tape row leaves the width at 0 instead of reading the table with a
  // negative index.
  h[8] = static_cast<BYTE>(row >= 0 ? GetTapeSize(nullptr, row).cx / 10 : 0);
  const int dpi = GetDpi(0);
  // Low byte first: 360 would be stored as 0x68, 0x01.
  h[9] = static_cast<BYTE>(dpi & 0xFF), h[10] = static_cast<BYTE>(dpi >> 8);
  h[11] = 1;   // copies
  h[19] = 2;   // orientation
  h[20] = 24;  // label length in mm
  h[23] = static_cast<BYTE>(paperSize & 0xFF), h[24] = static_cast<BYTE>((paperSize >> 8) & 0xFF);
  PutWide(h + 33, u"Other");
  PutWide(h + 97, u"1");
  h[2179] = 1;  // speed
  h[2180] = 5;  // flags
  h[2181] = static_cast<BYTE>(GetOptionRowValue(kTapeCutTable, 0, 0));
  h[2182] = static_cast<BYTE>(GetOptionRowValue(kHalfCutTable, 0, 0));
  h[2183] = 10;  // density
  h[2186] = 1;
  // The start value equals byte 3, so the sum in effect covers bytes 3 to 2187, and its low byte
  // is stored. A field changed after this loop would no longer match it.
  unsigned sum = 0x7B;
  for (DWORD i = 4; i <= 2187; ++i) sum += h[i];
  h[2188] = static_cast<BYTE>(sum & 0xFF);
  h[2189] = 0x7D;
}

void RunTestPrint(HWND page, UI_CONTEXT* context, int depth) {
  if (!context || !CheckDevicePort(page, context)) return;
  int row = kNoPatternRow;
  // After the message the row is still kNoPatternRow, so no pattern is selected and the function
  // returns before a printer is opened.
  if (!AskTapeRow(context, &row)) ShowCommunicationError(page, context);
  WORD ids[3] = {};
  const int count = SelectTestPatterns(depth, row, ids);
  if (count == 0) return;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(context->printerName, &printer, nullptr)) return;
  WCHAR name[64] = {};
  LoadStringText(GetUiModuleHandle(), kDocumentName, name, 64);
  // RAW has the spooler pass the bytes on unrendered. The structure points at `name`, which must
  // therefore outlive the print loop.
  DOC_INFO_1W doc{name, const_cast<LPWSTR>(u""), const_cast<LPWSTR>(u"RAW")};
  BYTE header[kTestPrintHeaderSize];
  const short paperSize = context->devMode ? context->devMode->dm.dmPublic.dmPaperSize : short{0};
  BuildTestPrintHeader(paperSize, header);
  // Each pattern is a separate document with the same header. A break still reaches ClosePrinter
  // below, so the handle is released on both ways out.
  for (int i = 0; i < count; ++i) {
    if (!PrintOne(printer, ids[i], header, &doc)) break;
  }
  ClosePrinter(printer);
}

#endif
