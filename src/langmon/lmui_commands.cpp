// The commands to the job's status monitor: each one record out, one answer back, and what the sender
// takes from it. A failed exchange never ends a job: senders fall back to their defaults.
#include "langmon/lmui_commands.h"

#include <algorithm>
#include <cstring>

#include "langmon/lm_model.h"
#include "langmon/port_io.h"
#include "optionui/runtime/ou_session.h"

namespace {

constexpr DWORD kEscapeErrorLog = 0x10;  // an error-log block follows the header
constexpr DWORD kHeaderSpeed = 2179;     // 1 high, 2 low, 3 medium
constexpr DWORD kSpeedClassHigh = 1;
constexpr DWORD kSpeedClassOther = 2;

// Texts go into their fields cut at the field's last character, always terminated.
template <size_t N>
void PutText(WCHAR (&field)[N], LPCWSTR text) {
  field[0] = 0;
  if (text) lstrcpynW(field, text, static_cast<int>(N));
}

// The record starts zeroed, so parameters a sender does not set go out as 0.
LMUI_COMMAND Titled(DWORD code, LPCWSTR title) {
  LMUI_COMMAND command{};
  command.code = code;
  PutText(command.head.title, title);
  return command;
}

LMUI_COMMAND Valued(DWORD code, DWORD first, DWORD second = 0) {
  LMUI_COMMAND command{};
  command.code = code;
  command.head.values[0] = first;
  command.head.values[1] = second;
  return command;
}

bool Send(LM_PORT_RECORD* port, const LMUI_COMMAND& command, LMUI_RESULT* answer = nullptr) {
  return SendLmuiCommand(port->MonitorSession, command, answer);
}

// The error-log block counts only when its escape flag is set; without the flag a zero
// showMessages means nothing and messages are shown.
bool SilentErrorLog(const LM_PORT_RECORD* port) {
  return port && (port->EscapeFlags & kEscapeErrorLog) && port->ErrorLogBlock.showMessages == 0;
}

// Reply texts are filled by the status monitor, so their last character is forced to zero before
// they are read as strings.
template <size_t N>
void Terminate(WCHAR (&field)[N]) {
  field[N - 1] = 0;
}

// The default answer stands in for a failed exchange, so callers cannot tell it from a pressed
// button.
DWORD MessageBoxCommand(HANDLE session, DWORD code, LPCWSTR text, LPCWSTR caption, DWORD style,
                        DWORD defaultAnswer) {
  LMUI_COMMAND command = Titled(code, caption);
  PutText(command.body.text, text);
  command.style = style;
  LMUI_RESULT answer{};
  return SendLmuiCommand(session, command, &answer) ? answer.value : defaultAnswer;
}

}  // namespace

// Common exit of all senders. The answer is written only after a successful exchange; on failure,
// or without a session, the caller's record keeps what it held.
bool SendLmuiCommand(HANDLE session, const LMUI_COMMAND& command, LMUI_RESULT* answer) {
  if (!session) return false;
  LMUI_RESULT reply{};
  DWORD got = 0;
  if (!RtouSendMessage(static_cast<POU_SESSION_INFO>(session), &command, sizeof command, &reply, sizeof reply, &got))
    return false;
  if (answer) *answer = reply;
  return true;
}

DWORD SendMessageBox(LM_PORT_RECORD* port, HANDLE session, LPCWSTR text, LPCWSTR caption, DWORD style,
                     DWORD defaultAnswer, bool honourSilence) {
  // Silence is tested before the session, so a silent job also skips the NotifyUser route.
  // Questions that need a real answer pass honourSilence as false.
  if (honourSilence && SilentErrorLog(port)) return defaultAnswer;
  if (!session) return NotifyUser(text, caption, style);
  return MessageBoxCommand(session, LMUI_CMD_MESSAGE_BOX, text, caption, style, defaultAnswer);
}

// Ignores the job's silence setting, and a failed exchange counts as IDYES.
DWORD SendMessageBoxForce(LM_PORT_RECORD*, HANDLE session, LPCWSTR text, LPCWSTR caption) {
  if (!session) return NotifyUser(text, caption, kStyleConfirm);
  return MessageBoxCommand(session, LMUI_CMD_MESSAGE_BOX_FORCE, text, caption, kStyleConfirm, IDYES);
}

bool ShowPrintingDialog(LM_PORT_RECORD* port) {
  DWORD code = kLmuiModelACommands && port->ReverseOrder ? LMUI_CMD_SHOW_PRINTING_REVERSE : kLmuiPrintingDialog;
  LMUI_COMMAND command = Titled(code, port->DriverName);
  // Only header value 1 is sent as high; 2, 3 and any other value share the second class.
  command.body.params[0] = port->JobHeader[kHeaderSpeed] == 1 ? kSpeedClassHigh : kSpeedClassOther;
  // The product is formed in 64 bits so it cannot wrap, and is at least 1 so that a job with no
  // label count yet still shows label 1.
  UINT64 total = std::max<UINT64>(UINT64{port->LabelsPerCopy} * port->Copies, 1);
  // The label now printing, held at the total: with 5 labels and 2 copies, 3 printed gives 4, and
  // 10 printed gives 10 rather than 11.
  command.body.params[1] = static_cast<DWORD>(std::min<UINT64>(UINT64{port->PrintedCount} + 1, total));
  bool sent = Send(port, command);
  // Set even when the command was not delivered; the return value alone tells whether it was.
  port->PrintingDialog = 1;
  return sent;
}

bool GetSessionUser(LM_PORT_RECORD* port, LMUI_USER_RESULT* answer) {
  LMUI_COMMAND command{};
  command.code = LMUI_CMD_GET_USER;
  LMUI_RESULT reply{};
  if (!Send(port, command, &reply)) return false;
  // Both views of the reply must have the same size, because the whole record is copied across and
  // the user fields are read from it.
  static_assert(sizeof(LMUI_USER_RESULT) == sizeof(LMUI_RESULT));
  std::memcpy(answer, &reply, sizeof *answer);
  Terminate(answer->computerName);
  Terminate(answer->userName);
  return answer->ok != 0;
}

// True only when the exchange worked and the monitor returned a non-zero result. The answer is
// cleared first, so after a failed exchange the caller finds zeros and empty names.
bool ConfirmTapeQuestion(LM_PORT_RECORD* port, INT32 paperCode, INT32 loadedMedia, DWORD lowTape,
                         LMUI_RESULT* answer) {
  LMUI_COMMAND command = Titled(kLmuiTapeQuestion, port->DriverName);
  command.body.params[0] = static_cast<DWORD>(paperCode);
  command.body.params[1] = static_cast<DWORD>(loadedMedia);
  // Model B's question has no low-tape line, so this parameter stays 0 there.
  if (kLmuiModelACommands) command.body.params[2] = lowTape;
  *answer = LMUI_RESULT{};
  if (!Send(port, command, answer)) return false;
  Terminate(answer->computerName);
  Terminate(answer->userName);
  return answer->result != 0;
}

// Uses the session passed in, not the port's MonitorSession; the port supplies only the driver
// name for the title.
bool ShowFeedDialog(LM_PORT_RECORD* port, HANDLE session, DWORD cut, DWORD close) {
  LMUI_COMMAND command = Titled(LMUI_CMD_SHOW_FEED, port->DriverName);
  command.body.params[0] = cut;
  command.body.params[1] = close;
  return SendLmuiCommand(session, command, nullptr);
}

bool ShowCleaningDialog(LM_PORT_RECORD* port, HANDLE session) {
  return SendLmuiCommand(session, Titled(LMUI_CMD_SHOW_CLEANING, port->DriverName), nullptr);
}

bool EnableStop(LM_PORT_RECORD* port, DWORD enable) {
  return WillPrint(port) && Send(port, Valued(LMUI_CMD_ENABLE_STOP, enable));
}

// False means either no stop or no usable answer. In the second case UserCancelled is left as it
// was.
bool GetStopPressed(LM_PORT_RECORD* port) {
  if (!WillPrint(port)) return false;
  LMUI_COMMAND command{};
  command.code = LMUI_CMD_GET_STOP;
  LMUI_RESULT answer{};
  if (!Send(port, command, &answer) || answer.result == 0) return false;
  // The monitor's value replaces UserCancelled as it is, so an answer of 0 clears the field; only
  // 1 is reported as a stop.
  port->UserCancelled = answer.value;
  return answer.value == 1;
}

bool SetPrintedCount(LM_PORT_RECORD* port, DWORD labelNumber) {
  return Send(port, Valued(LMUI_CMD_SET_PRINTED_COUNT, labelNumber));
}

// A failed exchange gives 0, so callers must treat 0 as no answer too.
DWORD ConfirmReprint(LM_PORT_RECORD* port, DWORD labelNumber) {
  LMUI_COMMAND command = Titled(LMUI_CMD_CONFIRM_REPRINT, port->DriverName);
  command.body.params[0] = labelNumber;
  LMUI_RESULT answer{};
  return Send(port, command, &answer) ? answer.value : 0;
}

// On model B nothing is sent and the result is false.
bool SetPrintMode(LM_PORT_RECORD* port, DWORD mode) {
  return kLmuiModelACommands && Send(port, Valued(LMUI_CMD_SET_PRINT_MODE, mode));
}

DWORD ConfirmWinder(LM_PORT_RECORD* port) {
  if (!kLmuiModelACommands) return 0;
  // Marked before the exchange, so the question counts as asked even when no answer comes back.
  port->WinderAsked = 1;
  LMUI_RESULT answer{};
  return Send(port, Titled(LMUI_CMD_CONFIRM_WINDER, port->DriverName), &answer) ? answer.value : 0;
}

bool StartViewer(LM_PORT_RECORD* port, LPCWSTR iniPath) {
  // A path cut to the field would name another file.
  if (!iniPath || lstrlenW(iniPath) >= LM_NAME_CHARS) return false;
  LMUI_RESULT answer{};
  // The ini path travels in the title field. True needs both a delivered command and a non-zero
  // result from the monitor.
  return Send(port, Titled(LMUI_CMD_START_VIEWER, iniPath), &answer) && answer.result != 0;
}

bool ViewerSend(LM_PORT_RECORD* port, DWORD page, DWORD second) {
  return Send(port, Valued(LMUI_CMD_VIEWER_SEND, page, second));
}

// Gives 0 when the exchange fails, without cancelling the job, and 2 when the job is to be
// cancelled; other values pass through unchanged.
DWORD GetViewerValue(LM_PORT_RECORD* port) {
  LMUI_COMMAND command{};
  command.code = LMUI_CMD_VIEWER_GET_VALUE;
  LMUI_RESULT answer{};
  if (!Send(port, command, &answer)) return 0;
  // A zero result is treated like the value 2: both mark the job as cancelled.
  if (answer.result == 0 || answer.value == 2) {
    port->UserCancelled = 1;
    return 2;
  }
  return answer.value;
}

bool ViewerNotify(LM_PORT_RECORD* port) {
  LMUI_COMMAND command{};
  command.code = LMUI_CMD_VIEWER_NOTIFY;
  return Send(port, command);
}

// A failed exchange or a zero result gives 1, unlike GetViewerValue, where a failed exchange gives
// 0.
DWORD GetViewerDone(LM_PORT_RECORD* port) {
  LMUI_COMMAND command{};
  command.code = LMUI_CMD_VIEWER_GET_DONE;
  LMUI_RESULT answer{};
  answer.value = 1;
  if (!Send(port, command, &answer) || answer.result == 0) return 1;
  return answer.value;
}
