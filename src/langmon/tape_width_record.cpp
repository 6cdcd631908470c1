// The tape-width record: the loaded tape's width code and kind, each with its name.
#include "driver/common/string_helpers.h"
#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/job_logs.h"
#include "langmon/job_messages.h"
#include "langmon/lm_model.h"
#include "langmon/lmui_commands.h"

namespace {

constexpr DWORD kMsgTapeRecordFailed = 1317;

struct WidthName {
  BYTE code;
  UINT id;
  // Hides the row from model B, where code 7 therefore gets no name.
  bool modelAOnly;
};
constexpr WidthName kWidthNames[] = {
    {0, 6000, false},  {1, 6001, false},  {2, 6002, false},  {3, 6003, false},
    {4, 6004, false},  {5, 6005, false},  {6, 6006, false},  {7, 6033, true},
    {11, 6011, false}, {17, 6017, false}, {18, 6018, false}, {255, 6255, false},
};

// Model A reports some widths as letters: 'Q'..'W' for 1..7 and '[' for 11.
BYTE WidthCode(BYTE raw) {
  if (!kModelA) return raw;
  // The letters run in step with the numbers: 'S' minus 'Q' is 2, plus 1 gives code 3.
  if (raw >= 'Q' && raw <= 'W') return BYTE(raw - 'Q' + 1);
  if (raw == '[') return 11;
  return raw;
}

UINT WidthNameId(BYTE code) {
  for (const WidthName& row : kWidthNames)
    if (row.code == code && (kModelA || !row.modelAOnly)) return row.id;
  return 0;
}

}  // namespace

std::u16string TapeWidthRecordText(const LM_PORT_RECORD* port) {
  // The width comes from StatusRaw, the flags and the kind below from Status; only the width goes
  // through the letter mapping.
  BYTE width = WidthCode(port->StatusRaw[kStatusTapeWidth]);
  BYTE kind = 0;
  UINT kindName = 6502;  // standard tape
  // Tested first, so the pre-cut flag wins over tape kind 1. The kind written is the record's own
  // 0, 1 or 2, not the status byte.
  if (port->Status[kStatusFlags] & 0x80) {
    kind = 1;
    kindName = 6500;  // pre-cut labels
  } else if (port->Status[kStatusTapeKind] == 1) {
    kind = 2;
    kindName = 6501;  // transfer tape
  }
  UINT widthName = WidthNameId(width);
  // A code without a name leaves this text empty, but its number is still written: 9 gives 0x09
  // and a blank.
  std::u16string widthText = widthName ? LoadMessage(widthName) : std::u16string();
  WCHAR text[160] = {};
  FormatStringW(text, int(std::size(text)), u"0x%02X %s\r\n0x%02X %s\r\n", width, widthText.c_str(), kind,
                LoadMessage(kindName).c_str());
  return text;
}

bool WriteTapeWidthRecord(LM_PORT_RECORD* port) {
  std::u16string text = TapeWidthRecordText(port);
  HANDLE file = OpenJobLog(port, kLogTapeWidth);
  // The length is in bytes and leaves out the terminator, so the file holds the bare text.
  bool ok = file != INVALID_HANDLE_VALUE && WriteAll(file, text.data(), DWORD(text.size() * sizeof(WCHAR)));
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (!ok) port->ErrorMessageId = kMsgTapeRecordFailed;
  return ok;
}

void FinishTapeWidthRecord(LM_PORT_RECORD* port) {
  // Without this escape flag nothing is written. A failed write is shown and reported here, since
  // the caller gets no result.
  if (!(port->EscapeFlags & kEscapeTapeRecord)) return;
  if (WriteTapeWidthRecord(port)) return;
  ShowJobMessage(port, LoadMessage(kMsgTapeRecordFailed), kStyleErrorReport, IDOK, true);
  ReportJobError(port, kMsgTapeRecordFailed, 0);
}
