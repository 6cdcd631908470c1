#include <cstring>

#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "langmon/status_classify.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kPollMs = 500;
// A phase the printer passes through (any but ready) may come and go between two polls; with no
// time-out of the caller's, the wait for it still ends after this long.
constexpr DWORD kTransientPhaseLimitMs = 10000;
// Waiting for ready with no time-out means waiting out a run; a printer stuck in one phase for this long
// (a hung firmware, a dead mechanism that still answers) does not hold the port for ever.
constexpr DWORD kReadyPhaseLimitMs = 600000;

enum class Outcome { kReached, kMissed, kFailed, kTimedOut };

void Classify(LM_PORT_RECORD* port, BOOL stopOnError) {
  if (stopOnError || port->SentToPrinter)
    status::ClassifyBlock(port->Status, true);
  else
    ClassifyPrinterStatus(port, port->Status[status::kPhase]);
}

// Keeps a printer error as the job's error; true when there was one.
bool NoteError(LM_PORT_RECORD* port) {
  BYTE e = port->Status[status::kError];
  if (e == 0) return false;
  port->LastError = e;
  port->LoggedError = e;
  return true;
}

// The condition that ended the printer's last run, read in place of the current one.
bool LatchedError(LM_PORT_RECORD* port, BOOL stopOnError) {
  const BYTE* shown = port->StatusShown;
  for (BYTE* b : {port->Status, port->StatusRaw}) {
    b[status::kError] = shown[status::kLatchedError];
    b[status::kStateFlags] = shown[status::kLatchedFlags];
    b[status::kSecondFlags] = shown[status::kLatchedSecondFlags];
  }
  Classify(port, stopOnError);
  return NoteError(port);
}

struct Wait {
  LM_PORT_RECORD* port;
  DWORD start, timeoutMs;
  BOOL stopOnError;
};

Outcome WaitForPhase(const Wait& w, UINT16 wanted, bool last) {
  LM_PORT_RECORD* port = w.port;
  DWORD phaseStart = GetTickCount();
  bool bounded = w.timeoutMs != 0 || !kModelA;
  for (;;) {
    if (!ReadPrinterStatus(port)) return Outcome::kMissed;
    Classify(port, w.stopOnError);
    if (NoteError(port) && w.stopOnError) return Outcome::kFailed;
    if (port->Status[status::kPhase] == BYTE(wanted & 0xFF)) {
      if (w.stopOnError && last && LatchedError(port, w.stopOnError)) return Outcome::kMissed;
      return Outcome::kReached;
    }
    if (bounded && GetTickCount() - w.start > w.timeoutMs) return Outcome::kTimedOut;
    DWORD limit = (wanted & 0xFF) != 0 ? kTransientPhaseLimitMs : kReadyPhaseLimitMs;
    if (!bounded && GetTickCount() - phaseStart > limit) return last ? Outcome::kTimedOut : Outcome::kMissed;
    Sleep(kPollMs);
  }
}

}  // namespace

BOOL WaitPrinterStatus(LM_PORT_RECORD* port, const UINT16* phases, DWORD timeoutMs, BOOL stopOnError) {
  if (!phases) return FALSE;
  Wait w{port, GetTickCount(), timeoutMs, stopOnError};
  BOOL result = FALSE;
  for (const UINT16* p = phases; *p != kPhaseListEnd; ++p) {
    switch (WaitForPhase(w, *p, p[1] == kPhaseListEnd)) {
      case Outcome::kReached:
        result = TRUE;
        break;
      case Outcome::kMissed:
        result = FALSE;
        break;
      case Outcome::kFailed:
        return FALSE;
      case Outcome::kTimedOut:
        port->ErrorMessageId = msg::kStatusTimeout;
        return FALSE;
    }
  }
  return result;
}
