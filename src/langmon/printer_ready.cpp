// The status check before every step that touches the printer: the printer's error becomes the job's,
// busy phases stop the job with their message, the low-temperature question is asked where the job
// allows it, and the printing dialog follows the printer's label counter.
#include <algorithm>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/job_logs.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_ids.h"
#include "langmon/message_mapping.h"
#include "langmon/message_text.h"
#include "langmon/port_guard.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"

namespace {

constexpr DWORD kCleaningTapeMessage = 7004;
constexpr DWORD kLowTemperatureQuestion = 4210;
constexpr BYTE kCodeNoTape = 6;
constexpr DWORD kOneLabelMode = 1;
constexpr DWORD kCounterUnknown = 0xFFFF;

struct BusyPhase {
  BYTE phase;
  DWORD message;
  bool whileSending;  // the phase also stops a job that is sending
};
// Phase 16 stops a job before it starts sending but not one already sending; the other three stop
// both.
constexpr BusyPhase kBusyPhases[] = {{16, 4102, false}, {17, 4103, true}, {18, 4107, true}, {19, 4108, true}};

bool RunPhase(BYTE phase) { return phase == 2 || phase == 6 || phase == 34; }

DWORD Ask(LM_PORT_RECORD* port, DWORD textId, DWORD style, DWORD defaultAnswer, bool honourSilence) {
  WCHAR text[512];
  LoadMessageText(textId, text, 512);
  LmPortNames names = ReadPortNames(port);
  return SendMessageBox(port, port->MonitorSession, text, names.DriverName, style, defaultAnswer, honourSilence);
}

// The busy phase's message, shown unless the job logs only, then logged.
bool StopForPhase(LM_PORT_RECORD* port, BYTE phase, bool sending) {
  for (const BusyPhase& b : kBusyPhases) {
    if (b.phase != phase || (sending && !b.whileSending)) continue;
    Ask(port, b.message, kStyleBusy, IDOK, true);
    ReportJobError(port, b.message, 0);
    return true;
  }
  return false;
}

DWORD CopyLabels(const LM_PORT_RECORD* port) { return std::max<DWORD>(port->LabelsPerCopy * port->Copies, 1); }

}  // namespace

bool AskLowTemperature(LM_PORT_RECORD* port) {
  return Ask(port, kLowTemperatureQuestion, kStyleLowTemperature, IDOK, false) == IDOK;
}

// The order of the checks decides which cause is recorded: cleaning tape, printer error, busy
// phase, then missing tape. A sending job that will not print passes without a status read.
bool CheckPrinterReady(LM_PORT_RECORD* port, bool sending) {
  if (sending && !WillPrint(port)) return true;
  if (!ReadPrinterStatus(port)) return false;
  // The label count is updated before the checks, so labels finished before an error are still
  // counted when this returns false.
  StatusPoll(port);
  BYTE phase = port->Status[status::kPhase];
  ClassifyPrinterStatus(port, phase);
  if (IsCleaningTape(port)) {
    StatusToErrorMessage(port, port->Status[status::kError], kCheckCleaningTape);
    // Just this message ends the check here; with another result the ordinary error check below
    // decides.
    if (port->ErrorMessageId == kCleaningTapeMessage) return false;
  }
  BYTE code = port->Status[status::kError];
  if (kModelA && code == status::kCodeLowTemperature) {
    // The code is cleared in the record's status copy, so later readers do not take a condition
    // the user accepted for an error. Outside model A the same code goes to the branch below and
    // fails the job.
    port->Status[status::kError] = 0;
    if (!AskLowTemperature(port)) return false;
  } else if (code != 0) {
    port->LastError = code;
    port->LoggedError = code;
    return false;
  }
  port->LastPhase = phase;
  if (StopForPhase(port, phase, sending)) return false;
  BYTE width = port->Status[status::kWidthCode];
  // A missing or unknown tape can be seen in the width code even when the error byte is 0, so it
  // is turned into an error code here.
  if (width == status::kNoTape || width == status::kUnknownCartridge) {
    port->LastError = kCodeNoTape;
    port->LoggedError = kCodeNoTape;
    return false;
  }
  if (kModelA && port->WinderMode == kOneLabelMode) SendPrintMode(port);
  return true;
}

void StatusPoll(LM_PORT_RECORD* port) { StatusPollAt(port, status::Be16(port->Status, status::kCounter)); }

// Turns the printer's counter into the job's printed count and moves the dialog on. Without a
// printing dialog nothing is counted.
void StatusPollAt(LM_PORT_RECORD* port, UINT32 counter) {
  if (!port->PrintingDialog) return;
  // The counter is not used until a run phase has been seen. That poll just sets the starting
  // point, keeping the labels printed so far as the base; counting begins with the next one.
  if (port->LastCounter == kCounterUnknown) {
    if (RunPhase(port->Status[status::kPhase])) {
      port->LastCounter = 0;
      port->CounterBase = port->PrintedCount;
    }
    return;
  }
  // Only a rising counter is taken, so repeated polls with the same value do not update the dialog
  // again.
  if (port->LastCounter >= counter) return;
  // On a resend the base is added: base 4 and counter 2 give 6. In a job of 6 labels, counter 3
  // would give 7 and is ignored, with LastCounter left as it was.
  UINT32 printed = counter + (port->Resending ? port->CounterBase : 0);
  if (printed > port->LabelsPerCopy * port->Copies) return;
  port->LastCounter = counter;
  port->PrintedCount = printed;
  // The dialog shows the label in progress, capped at the total: 2 printed of 6 shows 3, and 6
  // printed shows 6.
  SetPrintedCount(port, std::min<DWORD>(printed + 1, CopyLabels(port)));
}

void SendPrintMode(LM_PORT_RECORD* port) {
  if (port->PrintingDialog) SendPrintModeAlways(port);
}

// Phases other than 2 and 6 send nothing, and outside model A the body is empty.
void SendPrintModeAlways(LM_PORT_RECORD* port) {
  if constexpr (kModelA) {
    BYTE phase = port->Status[status::kPhase];
    if (phase == 2) SetPrintMode(port, 16);
    if (phase == 6) SetPrintMode(port, 17);
  }
}
