// The tape feed of a request (or of the reprint machine inside its job): the feed dialog, the printer's
// exclusive session, a soft reset around the feed command and the wait until the printer is idle again.
#include <array>

#include "langmon/lmui_commands.h"
#include "langmon/message_ids.h"
#include "langmon/message_mapping.h"
#include "langmon/job_start.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/port_guard.h"
#include "langmon/port_io.h"
#include "langmon/request_ops.h"
#include "langmon/send_loop.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_media.h"

namespace {

constexpr BYTE kPhaseAny = 0xFF;
constexpr DWORD kSuppressFeedWarnings = 2;
constexpr DWORD kMsgNoTape = 4013;
// Phases in which the printer is busy with something of its own.
constexpr std::array<std::pair<BYTE, DWORD>, 4> kBusyPhases{{{16, 4102}, {17, 4103}, {18, 4107}, {19, 4108}}};
// How long the printer may take to feed: long tapes (die-cut rows) take longer.
constexpr DWORD kFeedWaitMs = 10000, kFeedWaitLongMs = 20000;
constexpr UINT16 kIdleAfterFeed[] = {1, 0, kPhaseListEnd};

std::array<BYTE, 7> FeedCommand(bool cut) {
  BYTE n = cut ? 1 : 0;
  return {0x1B, 0x7B, 0x04, 0x2B, n, BYTE(0x2B + n), 0x7D};
}

DWORD FeedWaitMs(const LM_PORT_RECORD* port) {
  const TAPE_TABLE* row = FindLmTape(port->LoadedMedia);
  return row && (row->flags & TAPE_FLAG_DIE_CUT) ? kFeedWaitLongMs : kFeedWaitMs;
}

DWORD PhaseMessage(BYTE phase) {
  for (auto [p, id] : kBusyPhases)
    if (p == phase) return id;
  return 0;
}

// The reset, the second status read and the feed itself; 0 when the tape was fed.
DWORD FeedLocked(LM_PORT_RECORD* port, DWORD mode) {
  if (!SoftResetPrinter(port, FALSE)) return msg::kResetFailed;
  if (!ReadPrinterStatus(port)) return port->ErrorMessageId;
  ClassifyPrinterStatus(port, kPhaseAny);
  if (port->Status[2]) return PrinterErrorToMessageId(port, port->Status[2]);
  if (port->Status[3] == 0) return kMsgNoTape;
  if (port->Status[3] == 0xFF) return kModelA ? msg::kUnusableCartridge : kMsgNoTape;
  auto command = FeedCommand(mode == kFeedAndCut);
  if (!PortWrite(port, command.data(), DWORD(command.size()))) return msg::kWriteFailed;
  port->LastError = 0;
  if (!WaitPrinterStatus(port, kIdleAfterFeed, FeedWaitMs(port), TRUE))
    return port->LastError ? PrinterErrorToMessageId(port, port->LastError) : port->ErrorMessageId;
  SoftResetPrinter(port, FALSE);
  return 0;
}

DWORD Feed(LM_PORT_RECORD* port, HANDLE session, DWORD mode) {
  port->ActivitySeen = 0;
  if (mode == kFeedCleaning)
    ShowCleaningDialog(port, session);
  else
    ShowFeedDialog(port, session, mode == kFeedAndCut ? 1 : 0, 0);
  if constexpr (kModelA) port->SuppressMask |= kSuppressFeedWarnings;
  if (!ReadPrinterStatus(port)) return port->ErrorMessageId;
  if (DWORD id = PhaseMessage(port->Status[1])) return id;
  bool lockedBefore = IsLocked(port);
  if (!lockedBefore && (!LockPrinter(port) || !IsLocked(port))) return port->ErrorMessageId;
  DWORD id = FeedLocked(port, mode);
  if (!lockedBefore) UnlockPrinter(port);
  return id;
}

}  // namespace

BOOL RunTapeFeedHeld(LM_PORT_RECORD* port, HANDLE session, DWORD mode, const RequestBlocks* blocks) {
  bool inJob = port->Feeding != 0;  // the reprint machine's own port job goes on afterwards
  DWORD id = 0;
  if (!inJob && !BeginPortJob(port, port->PrinterName, 0, 1, nullptr)) {
    id = port->ErrorMessageId;
  } else {
    if (!inJob) ApplyRequestBlocks(port, blocks);
    id = Feed(port, session, mode);
  }
  if (!inJob) CleanupPortJob(port);
  ShowRequestMessage(port, session, id, blocks);
  return id == 0;
}

BOOL RunTapeFeed(LM_PORT_RECORD* port, HANDLE session, DWORD mode) {
  if (port->Feeding) return RunTapeFeedHeld(port, session, mode, nullptr);
  RequestPortJob job(port);
  if (!job) {
    ShowPortBusy(port, session, nullptr);
    return FALSE;
  }
  return RunTapeFeedHeld(port, session, mode, nullptr);
}
