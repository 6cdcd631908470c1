// The job's error at its end, in order of weight: the printer's error, else the job's own message, else
// the detail code of a failure in the job's data. Shown unless the job logs only, logged always.
#include "langmon/job_completion.h"
#include "langmon/job_logs.h"
#include "langmon/job_messages.h"
#include "langmon/message_mapping.h"

namespace {

constexpr DWORD kStyleError = MB_ICONERROR;                 // 0x10
constexpr DWORD kStyleNoStatusMonitor = 0x10010;            // OK, stop icon, foreground
constexpr DWORD kStyleReport = 0x10040;                     // OK, information, foreground
constexpr DWORD kMsgDataError = 1212;

bool IsSessionMessage(DWORD id) { return id == 1308 || id == 1309; }

}  // namespace

void ReportJobEnd(LM_PORT_RECORD* port) {
  DWORD id = 0, value = 0, style = kStyleReport;
  std::u16string text;
  if (port->LastError) {
    id = PrinterErrorToMessageId(port, port->LastError);
    text = LoadMessage(id);
  } else if (port->ErrorMessageId) {
    id = port->ErrorMessageId;
    text = LoadMessage(id);
    if (IsSessionMessage(id)) {
      value = port->SessionError;
      text = FormatWithValue(text, value);
      style = kStyleNoStatusMonitor;
    }
  } else if (port->DetailCode && !port->PreviewMode) {
    id = kMsgDataError;
    value = port->DetailCode;
    text = FormatWithValue(LoadMessage(id), value);
    style = kStyleError;
  } else {
    return;
  }
  ShowJobMessage(port, text, style, IDOK, true);
  ReportJobError(port, id, value);
}
