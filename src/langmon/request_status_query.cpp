// The status query of the request servers: one status read in a short port job of the request's own;
// with the tape check the loaded tape is judged and its message shown in the caller's session.
#include <algorithm>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/job_logs.h"
#include "langmon/message_ids.h"
#include "langmon/job_messages.h"
#include "langmon/job_start.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_mapping.h"
#include "langmon/monitor_session.h"
#include "langmon/port_guard.h"
#include "langmon/request_ops.h"
#include "langmon/request_status_tables.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"

namespace {

constexpr BYTE kPhaseAny = 0xFF;
constexpr DWORD kMsgTapeMissing = 4013, kMsgTapeMissingShown = 4012;
// Error codes for which the loaded tape's width code still means something.
constexpr BYTE kKeepWidthCodesA[] = {0, 1, 21, 32, 34, 35, 48, 92};
constexpr BYTE kKeepWidthCodesB[] = {0, 1, 21, 32, 34, 35, 48};

// On model B, status byte 23 equal to 1 selects no check, and `mode` plays no part. On model A the
// long-tape check replaces the tape type's own check when mode is 1 and status byte 33 is zero.
DWORD CheckCode(LM_PORT_RECORD* port, DWORD mode) {
  if constexpr (!kModelA) return port->Status[23] == 1 ? kCheckNone : kCheckTapeType;
  DWORD check = TapeTypeCheck(port);
  if (mode == 1 && port->Status[33] == 0) check = kCheckLongTape;
  return check;
}

// The end of each fill is exclusive: table A clears bytes 34 to 41 and 46 to 47, and leaves 42 to
// 45 as read. The other table has one tape byte to clear, the width code in byte 3.
void ClearTapeBytes(LM_PORT_RECORD* port, bool tableA) {
  if (!tableA) {
    port->Status[3] = 0;
    return;
  }
  std::fill(port->Status + 34, port->Status + 42, BYTE(0));
  std::fill(port->Status + 46, port->Status + 48, BYTE(0));
}

// Silence suppresses just the message box; the error is reported either way. A null session is
// still passed to the box but must not be closed.
void ShowTapeMessage(LM_PORT_RECORD* port, DWORD id, LPCWSTR computer, LPCWSTR user, const RequestBlocks* blocks) {
  if (!RequestSilent(blocks) && !ErrorLogSilent(port)) {
    HANDLE session = OpenRequestSession(port, computer, user);
    SendMessageBox(port, session, LoadMessage(id).c_str(), ReadPortNames(port).DriverName, MB_ICONINFORMATION,
                   IDOK, false);
    if (session) CloseMonitorSession(session);
  }
  ReportJobError(port, id, 0);
}

// Turns the status into a message id, then lets that id's table row decide three separate things:
// whether the tape bytes survive, whether the user sees the message, and what the query returns.
BOOL JudgeTape(LM_PORT_RECORD* port, DWORD mode, LPCWSTR computer, LPCWSTR user, const RequestBlocks* blocks) {
  bool tableA = kModelA && mode == 1;
  StatusToErrorMessage(port, port->Status[2], CheckCode(port, mode));
  // Must come before the lookup, so that the row search, the shown text and the reported error all
  // use 4012.
  if (port->ErrorMessageId == kMsgTapeMissing) port->ErrorMessageId = kMsgTapeMissingShown;
  const StatusMessageRow* row = FindStatusRow(tableA ? StatusTableA() : StatusTableB(), port->ErrorMessageId);
  // An id without a row is no objection to the tape: the bytes stay and the query succeeds.
  if (!row) return TRUE;
  if (!row->keep) ClearTapeBytes(port, tableA);
  if (row->show) ShowTapeMessage(port, port->ErrorMessageId, computer, user, blocks);
  return row->result ? TRUE : FALSE;
}

// Used when no tape check was asked for. With error code 21 the width code stays; with a code
// outside the model's list, such as 5, it becomes 0. Code 92 keeps it on model A but not on model
// B.
void KeepWidthCodeFor(LM_PORT_RECORD* port) {
  BYTE code = port->Status[2];
  bool keep = kModelA ? std::ranges::find(kKeepWidthCodesA, code) != std::end(kKeepWidthCodesA)
                      : std::ranges::find(kKeepWidthCodesB, code) != std::end(kKeepWidthCodesB);
  if (!keep) port->Status[3] = 0;
}

}  // namespace

// Expects the port to be taken already, as QueryPrinterStatus does through RequestPortJob.
// CleanupPortJob runs on each way out, including a failed begin. `blocks` may be null.
BOOL QueryPrinterStatusHeld(LM_PORT_RECORD* port, BOOL tapeCheck, LPCWSTR computerName, LPCWSTR userName,
                            DWORD mode, const RequestBlocks* blocks) {
  if (!BeginPortJob(port, port->PrinterName, 0, 1, nullptr)) {
    CleanupPortJob(port);
    return FALSE;
  }
  ApplyRequestBlocks(port, blocks);
  BOOL result = FALSE;
  if (!ReadPrinterStatus(port)) {
    // 0xFF in the width byte marks a failed read, distinct from the 0 of a cleared width code; the
    // result stays FALSE.
    port->Status[3] = 0xFF;
  } else {
    ClassifyPrinterStatus(port, kPhaseAny);
    if (tapeCheck) {
      result = JudgeTape(port, mode, computerName, userName, blocks);
    } else {
      KeepWidthCodeFor(port);
      result = TRUE;
    }
  }
  CleanupPortJob(port);
  return result;
}

BOOL QueryPrinterStatus(LM_PORT_RECORD* port, BOOL tapeCheck, LPCWSTR computerName, LPCWSTR userName, DWORD mode) {
  RequestPortJob job(port);
  if (!job) return FALSE;
  return QueryPrinterStatusHeld(port, tapeCheck, computerName, userName, mode, nullptr);
}
