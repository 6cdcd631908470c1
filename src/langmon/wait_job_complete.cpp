// The completion wait: the printer's phase is followed until it has gone through printing back to
// idle; the error the printer latched for the job then becomes the job's.
#include "langmon/job_completion.h"
#include "langmon/lm_model.h"
#include "langmon/lm_text.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_io.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kPollMs = 500;
constexpr DWORD kPhaseTimeoutMs = 120000;
constexpr DWORD kMsgStatusTimeout = 1305;

constexpr BYTE kPhaseIdle = 0;
constexpr BYTE kPhasePrinting = 2;
constexpr BYTE kPhaseOneLabel = 6;  // model A: printing in one-label mode
constexpr BYTE kPhaseWinderStopped = 32;
constexpr BYTE kPhaseWinding = 34;
constexpr DWORD kModePrinting = 16, kModeOneLabel = 17;

bool KeepsTimeAlive(BYTE phase) {
  if (!kModelA) return phase == kPhasePrinting;
  return phase == kPhasePrinting || phase == kPhaseOneLabel || phase == kPhaseWinderStopped || phase == kPhaseWinding;
}

// The two sequences {2, 0} and {6, 0} (model B only the first), followed side by side.
bool MatchesStep(BYTE phase, int step) {
  static constexpr BYTE kFirst[2] = {kPhasePrinting, kPhaseIdle};
  static constexpr BYTE kSecond[2] = {kPhaseOneLabel, kPhaseIdle};
  return phase == kFirst[step] || (kModelA && phase == kSecond[step]);
}

// Model A's per-poll cancel test: true when the job must stop.
bool StoppedDuringWait(LM_PORT_RECORD* port, BYTE phase) {
  if (!kModelA) return false;
  if (port->WinderMode == 1) {
    if (port->PrintingDialog && phase == kPhasePrinting) SetPrintMode(port, kModePrinting);
    if (port->PrintingDialog && phase == kPhaseOneLabel) SetPrintMode(port, kModeOneLabel);
    return CheckJobCancelled(port) != 0;
  }
  return port->WinderMode == 2 && CheckJobCancelled(port) != 0;
}

void TakeLatchedError(LM_PORT_RECORD* port) {
  const BYTE latched[3] = {port->StatusShown[status::kLatchedError], port->StatusShown[status::kLatchedFlags],
                           port->StatusShown[status::kLatchedSecondFlags]};
  const int to[3] = {status::kError, status::kStateFlags, status::kSecondFlags};
  for (int i = 0; i < 3; ++i) port->Status[to[i]] = port->StatusRaw[to[i]] = latched[i];
}

// One run of the wait: true when the job printed without a final error.
bool FollowPhases(LM_PORT_RECORD* port) {
  int step = 0;
  bool winderAsked = false;
  DWORD lastActivity = GetTickCount();
  while (ReadPrinterStatus(port)) {
    BYTE phase = port->Status[status::kPhase];
    if (StoppedDuringWait(port, phase)) return false;
    StatusPoll(port);
    if (port->Status[status::kError]) return false;
    port->LastPhase = phase;
    if (MatchesStep(phase, step) && ++step == 2) {
      TakeLatchedError(port);
      return port->Status[status::kError] == 0;
    }
    if (kModelA && phase == kPhaseWinderStopped && !winderAsked) {
      winderAsked = true;
      DWORD need = 0;
      if (!WinderQuestion(port, false, &need)) return false;
      step = 1;
    }
    if (KeepsTimeAlive(phase)) {
      lastActivity = GetTickCount();
    } else if (TicksSince(lastActivity) > kPhaseTimeoutMs) {
      port->ErrorMessageId = kMsgStatusTimeout;
      return false;
    }
    Sleep(kPollMs);
  }
  return false;
}

}  // namespace

bool WaitJobComplete(LM_PORT_RECORD* port) {
  if (!WillPrint(port)) return true;  // held for the preview: nothing has been printed to wait for
  if (FollowPhases(port)) return true;
  if (!port->UserCancelled) port->LastError = port->Status[status::kError];
  port->LoggedError = port->LastError;
  if (SoftResetPrinter(port, TRUE)) {
    const UINT16 idle[] = {kPhaseIdle, kPhaseListEnd};
    WaitPrinterStatus(port, idle, kPhaseTimeoutMs, FALSE);
    port->SentToPrinter = 0;
  }
  return false;
}
