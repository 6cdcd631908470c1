#include "langmon/job_end.h"

#include <winspool.h>

#include "common/lm_records.h"
#include "langmon/data_path.h"
#include "langmon/job_completion.h"
#include "langmon/job_logs.h"
#include "langmon/lmui_commands.h"
#include "langmon/lower_port.h"
#include "langmon/port_io.h"
#include "langmon/preview_bitmaps.h"
#include "langmon/print_log_sender.h"
#include "langmon/send_loop.h"
#include "langmon/spooler_wrappers.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kIdleWaitMs = 120000;
constexpr DWORD kViewerPollMs = 500;
constexpr DWORD kViewerDonePollMs = 100;
constexpr DWORD kViewerPageLimit = 1000;
constexpr DWORD kMsgNoPreviewWritten = 1315;
constexpr DWORD kResendAfterFailure = 2;  // the state machine's mode: wait for completion after a resend

// The job end was not seen: what reached the printer is ended with a reset.
void EndCutShort(LM_PORT_RECORD* port) {
  if (!port->SentToPrinter || port->LowerJobClosed) return;
  if (SoftResetPrinter(port, TRUE)) {
    const UINT16 idle[] = {0, kPhaseListEnd};
    WaitPrinterStatus(port, idle, kIdleWaitMs, FALSE);
  } else {
    port->ErrorMessageId = StatusReadErrorId(port);
  }
}

// Copies 2 and on, with the state machine's resume between tries; a job that cannot be finished is
// cancelled in the spooler.
void PrintConfirmedJob(LM_PORT_RECORD* port) {
  port->WaitEachCopy = 1;
  if (PrintRemainingCopies(port)) return;
  while (CanResume(port) && RunPrintStateMachine(port, kResendAfterFailure))
    if (PrintRemainingCopies(port)) return;
  ControlPortJob(port, kPortJobControlCancel);
}

// The viewer's answer: print (true) or not. The poll ends when the session cannot carry it.
bool ViewerConfirmed(LM_PORT_RECORD* port) {
  if (port->PageNumber < kViewerPageLimit) ViewerSend(port, port->PageNumber, 1);
  while (!port->UserCancelled) {
    LMUI_COMMAND command{};
    command.code = LMUI_CMD_VIEWER_GET_VALUE;
    LMUI_RESULT answer{};
    if (!SendLmuiCommand(port->MonitorSession, command, &answer) || answer.result == 0 || answer.value == 2) {
      port->UserCancelled = 1;
      return false;
    }
    if (answer.value == 1) {
      port->PreviewConfirmed = 1;
      return true;
    }
    Sleep(kViewerPollMs);
  }
  return false;
}

// Completion by the state the job's data left: true when the remaining copies were sent (the printing
// was confirmed).
bool CompleteJob(LM_PORT_RECORD* port) {
  if (!port->JobEndSeen) {
    EndCutShort(port);
    return false;
  }
  if (port->PreviewViewer) {
    if (!ViewerConfirmed(port)) return false;
  } else {
    if (port->Copies <= 1) BuildPrintLogRecord(port);
    if (!WaitJobComplete(port)) {
      if (!CanResume(port)) return false;
      if (!RunPrintStateMachine(port, kResendAfterFailure)) {
        port->UserCancelled = 1;
        return false;
      }
    }
  }
  PrintConfirmedJob(port);
  return true;
}

void WaitViewerDone(LM_PORT_RECORD* port) {
  while (GetViewerDone(port) == 0) Sleep(kViewerDonePollMs);
}

}  // namespace

void FinishPortJob(LM_PORT_RECORD* port) {
  bool confirmed = CompleteJob(port);
  // The exclusive session is given back whenever it was taken, preview jobs included.
  UnlockPrinter(port);
  if (port->PreviewMode && port->PageNumber == 0 && port->AppPreviewCounter == 0)
    port->ErrorMessageId = kMsgNoPreviewWritten;
  bool keepLowerJob = confirmed && port->MarkFlag;  // the clean-up ends it
  if (!keepLowerJob && !port->LowerJobClosed) {
    if (port->Streaming) LowerEndDocPort(port);
    port->LowerJobClosed = 1;
  }
  ReportJobEnd(port);
  if (JobStatusBits(port, 1) & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) port->UserCancelled = 1;
  FinishResultLog(port);
  if (port->PreviewViewer) WaitViewerDone(port);
}
