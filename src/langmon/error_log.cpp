// The job's error log: one line per error, with the local time, the error's number and its message on
// one line. The file is opened at the job's first error and stays open until the job's clean-up.
#include "driver/common/string_helpers.h"
#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/job_logs.h"
#include "langmon/job_messages.h"
#include "langmon/lm_model.h"
#include "langmon/lmui_commands.h"

namespace {

// Shown to the user only, as ReportLogFailure does not go back through ReportJobError, so a log
// that cannot be written causes no further log attempt.
constexpr DWORD kMsgErrorLogFailed = 1314;

struct NumberRow {
  DWORD firstId;
  DWORD lastId;
  DWORD firstNumber;  // of firstId; the ids after it count on
  // When kModelA is false the row is skipped, and its ids get number 0 from ErrorLogNumber.
  bool modelAOnly;
};

// The id ranges do not overlap, so the order of the rows does not affect a lookup. Numbers may
// repeat: 4201 and 4202 both give 44.
constexpr NumberRow kNumbers[] = {
    {4010, 4012, 10, false}, {4013, 4013, 12, false}, {4014, 4025, 14, false}, {4027, 4031, 26, false},
    {4150, 4150, 31, false}, {1304, 1304, 32, false}, {1310, 1313, 33, false}, {7001, 7006, 38, false},
    {4201, 4201, 44, false}, {4202, 4202, 44, false}, {4203, 4206, 45, false}, {4049, 4050, 49, false},
    {1100, 1101, 52, false}, {1102, 1102, 55, false}, {4207, 4207, 56, true},  {4215, 4215, 57, true},
    {4193, 4193, 59, true},  {4211, 4212, 60, true},  {4208, 4208, 62, false}, {4213, 4214, 63, true},
    {7007, 7007, 66, false}, {1303, 1303, 101, false}, {1202, 1211, 102, false}, {1305, 1305, 112, false},
    {1301, 1301, 113, false}, {1306, 1307, 114, false}, {1315, 1317, 116, false}, {1302, 1302, 119, false},
    {1318, 1318, 120, false}, {4102, 4103, 301, false}, {4106, 4109, 303, false},
};

void ReportLogFailure(LM_PORT_RECORD* port) {
  ShowJobMessage(port, LoadMessage(kMsgErrorLogFailed), kStyleErrorReport, IDOK, false);
}

std::u16string WithoutLineFeeds(std::u16string text) {
  std::erase(text, u'\n');
  return text;
}

}  // namespace

// The number is the row's first number plus the id's distance into the range: 4020 lies in the row
// 4014 to 4025, which starts at 14, so it gives 14 + 6 = 20. An id in no row gives 0.
DWORD ErrorLogNumber(DWORD messageId) {
  for (const NumberRow& row : kNumbers) {
    if (row.modelAOnly && !kModelA) continue;
    if (messageId >= row.firstId && messageId <= row.lastId) return row.firstNumber + (messageId - row.firstId);
  }
  return 0;
}

std::u16string ErrorLogLine(const SYSTEMTIME& t, DWORD number, const std::u16string& text) {
  // The extra 64 characters hold the date, time and number before the message and the line end
  // after it.
  WCHAR line[kMessageChars + 64] = {};
  int n = FormatStringW(line, int(std::size(line)), u"%4d/%02d/%02d %02d:%02d:%02d %05d %s\r\n", t.wYear, t.wMonth,
                        t.wDay, t.wHour, t.wMinute, t.wSecond, number, text.c_str());
  // A format result of zero or less gives an empty line, for which WriteAll writes nothing and
  // still succeeds.
  return std::u16string(line, n > 0 ? size_t(n) : 0);
}

bool OpenErrorLog(LM_PORT_RECORD* port) {
  if (port->ErrorLogFile && port->ErrorLogFile != INVALID_HANDLE_VALUE) return true;
  HANDLE file = OpenJobLog(port, kLogError);
  if (file == INVALID_HANDLE_VALUE) return false;
  port->ErrorLogFile = file;
  return true;
}

bool ReportJobError(LM_PORT_RECORD* port, DWORD messageId, DWORD value) {
  // A job without the log flag or a log path counts as success, so no log file is opened for it.
  if (!(port->EscapeFlags & kEscapeErrorLog) || !port->ErrorLogBlock.path[0]) return true;
  if (!OpenErrorLog(port)) {
    ReportLogFailure(port);
    return false;
  }
  DWORD id = messageId ? messageId : port->ErrorMessageId;
  std::u16string text = LoadMessage(id);
  if (value) text = FormatWithValue(text, value);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // A non-zero value takes the place of the table's number: message 1212 with detail code 202 is
  // logged as 00202, although 1212 has no row.
  std::u16string line = ErrorLogLine(now, value ? value : ErrorLogNumber(id), WithoutLineFeeds(text));
  if (!WriteAll(port->ErrorLogFile, line.data(), DWORD(line.size() * sizeof(WCHAR)))) {
    ReportLogFailure(port);
    return false;
  }
  return true;
}
