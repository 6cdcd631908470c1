// The reprint machine's loop and its short states: the printer recovered and released, the error
// reported, the user asked where to go on, and the end.
#include <algorithm>

#include "langmon/job_completion.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/reprint_machine.h"
#include "langmon/send_loop.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kIdleWaitMs = 120000;

// At least 1, so the capped label number in ResumeLabelNumber cannot drop to 0 for a job with no
// labels counted.
DWORD JobLabels(const LM_PORT_RECORD* port) { return std::max<DWORD>(port->LabelsPerCopy * port->Copies, 1); }

// Does the work of one state and returns the next. kEnd and kDone stop the caller's loop before
// they get here.
ReprintState Step(LM_PORT_RECORD* port, ReprintState state, DWORD mode) {
  switch (state) {
    case ReprintState::kRecover:
      return RecoverPrinter(port, mode);
    case ReprintState::kReport:
      return ReportAndDecide(port);
    case ReprintState::kAsk:
      return AskReprint(port);
    case ReprintState::kResend:
      return ResendRest(port);
    case ReprintState::kFeed:
      return FeedInMachine(port, false);
    case ReprintState::kFeedAndCut:
      return FeedInMachine(port, true);
    default:
      return ReprintState::kEnd;
  }
}

}  // namespace

// With 3 labels per copy and 2 copies, 4 printed gives label 5, and 6 printed stays at 6.
DWORD ResumeLabelNumber(const LM_PORT_RECORD* port) { return std::min(port->PrintedCount + 1, JobLabels(port)); }

DWORD ResumeLabelInCopy(const LM_PORT_RECORD* port) {
  DWORD perCopy = std::max<DWORD>(port->LabelsPerCopy, 1);
  DWORD printed = port->PrintedCount;
  // With 3 labels per copy and 2 copies, 2 printed gives 3, and 3 printed gives 1, the first label
  // of the next copy. When all 6 are printed there is no next label, so the last one of the copy,
  // 3, is given.
  DWORD n = printed < port->LabelsPerCopy * port->Copies ? (printed + 1) % perCopy : printed % perCopy;
  return n == 0 ? perCopy : n;  // 0: the copy's last label
}

ReprintState RecoverPrinter(LM_PORT_RECORD* port, DWORD mode) {
  // The reset is tried just when the caller asks for it and data went out. The wait's result is
  // not used: after at most two minutes the cleanup goes on regardless.
  if ((mode & kMachineAfterSend) && port->SentToPrinter && SoftResetPrinter(port, TRUE)) {
    const UINT16 idle[] = {0, kPhaseListEnd};
    WaitPrinterStatus(port, idle, kIdleWaitMs, FALSE);
  }
  port->SentToPrinter = 0;
  UnlockPrinter(port);
  RetainSpoolerJob(port);
  EndLowerJob(port);
  return ReprintState::kReport;
}

ReprintState ReportAndDecide(LM_PORT_RECORD* port) {
  ReportJobEnd(port);
  bool resumable = CanResume(port);
  // Cleared after the report and the resume decision, so both still find the failure in the
  // record, while a resend starts without it.
  port->ErrorMessageId = 0;
  port->LastError = 0;
  port->LastPhase = 0;
  port->DetailCode = 0;
  return resumable && !port->StopMachine ? ReprintState::kAsk : ReprintState::kEnd;
}

ReprintState AskReprint(LM_PORT_RECORD* port) {
  switch (ConfirmReprint(port, ResumeLabelNumber(port))) {
    case kReprintResume:
      return ReprintState::kResend;
    case kReprintFeed:
      return ReprintState::kFeed;
    case kReprintFeedAndCut:
      return ReprintState::kFeedAndCut;
    default:
      return ReprintState::kEnd;
  }
}

bool RunPrintStateMachine(LM_PORT_RECORD* port, DWORD mode) {
  ReprintState state = ReprintState::kRecover;
  for (;;) {
    while (state != ReprintState::kEnd && state != ReprintState::kDone) state = Step(port, state, mode);
    if (state == ReprintState::kEnd) return false;
    // A resent job that fails to complete goes back to recovery, so the user can be asked again.
    // Without kMachineWaitComplete, reaching kDone is enough for true.
    if (!(mode & kMachineWaitComplete) || WaitJobComplete(port)) return true;
    state = ReprintState::kRecover;
  }
}
