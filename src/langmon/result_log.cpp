// The print-result log: whether the job printed, and in its long form the errors behind the answer.
#include "driver/common/string_helpers.h"
#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/job_logs.h"
#include "langmon/job_messages.h"
#include "langmon/lmui_commands.h"

namespace {

constexpr DWORD kMsgSucceed = 211;
constexpr DWORD kMsgFail = 212;
constexpr DWORD kMsgResultLogFailed = 1316;
constexpr int kResultLogChars = 256;

}  // namespace

// The first line carries 0 for printed and 1 for failed, followed by the word. The long form is
// appended at offset n in the same buffer, so both parts share the 256 characters, and it is
// skipped when the first line gave no characters.
std::u16string ResultLogText(const LM_PORT_RECORD* port, bool printed, bool longForm) {
  WCHAR text[kResultLogChars + 1] = {};
  std::u16string word = LoadMessage(printed ? kMsgSucceed : kMsgFail);
  int n = FormatStringW(text, kResultLogChars + 1, u"%1d\t%s\r\n", printed ? 0 : 1, word.c_str());
  if (longForm && n > 0)
    FormatStringW(text + n, kResultLogChars + 1 - n, u"LastKXError\t%u\r\nuiErrorCode\t%u\r\nblUserCancel\t%d\r\n",
                  port->LoggedError, port->ErrorMessageId, int(port->UserCancelled));
  return text;
}

bool WriteResultLog(LM_PORT_RECORD* port, bool printed) {
  // When both log flags are set, the long form wins.
  bool longForm = port->EscapeFlags & kEscapeLongResultLog;
  std::u16string text = ResultLogText(port, printed, longForm);
  HANDLE file = OpenJobLog(port, longForm ? kLogResultLong : kLogResult);
  // The size is in bytes and leaves out the terminator.
  bool ok = file != INVALID_HANDLE_VALUE && WriteAll(file, text.data(), DWORD(text.size() * sizeof(WCHAR)));
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // Set after the text was built, so the log shows the job's own error and not this one.
  if (!ok) port->ErrorMessageId = kMsgResultLogFailed;
  return ok;
}

void FinishResultLog(LM_PORT_RECORD* port) {
  if (!(port->EscapeFlags & (kEscapeResultLog | kEscapeLongResultLog))) return;
  // Must be worked out before WriteResultLog, which can set ErrorMessageId itself. An error code,
  // a message id or a cancel each makes the job count as not printed.
  bool printed = !port->LastError && !port->ErrorMessageId && !port->UserCancelled;
  if (WriteResultLog(port, printed)) return;
  ShowJobMessage(port, LoadMessage(kMsgResultLogFailed), kStyleErrorReport, IDOK, true);
  ReportJobError(port, kMsgResultLogFailed, 0);
}
