// The tape feed the user asks for from the reprint question: it runs inside the job, which keeps its
// status-monitor session, job files, copies and port, and goes on to the same question afterwards.
#include <cstddef>
#include <cstring>

#include "common/scoped_handles.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_record.h"
#include "langmon/reprint_machine.h"
#include "langmon/request_ops.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"

namespace {

constexpr DWORD kMsgNoMemory = 1208;
constexpr DWORD kIdleWaitMs = 10000;

// The job's own part of the record, from the job header on: the fields from `Closing` on are written by
// the port's other threads and are left as they are.
constexpr size_t kJobPartStart = offsetof(LM_PORT_RECORD, JobHeader);
constexpr size_t kJobPartBytes = offsetof(LM_PORT_RECORD, Closing) - kJobPartStart;

BYTE* JobPart(LM_PORT_RECORD* port) { return reinterpret_cast<BYTE*>(port) + kJobPartStart; }

// The feed itself, with the lower port job open only while the printer is fed.
void Feed(LM_PORT_RECORD* port, bool cut) {
  DWORD mode = IsCleaningTape(port) ? kFeedCleaning : cut ? kFeedAndCut : kFeedOnly;
  bool opened = port->LowerJobClosed != 0;
  if (!RestartLowerJob(port)) {
    ShowRequestMessage(port, port->MonitorSession, port->ErrorMessageId, nullptr);
    return;
  }
  // The machine gave the printer's session back before it asked: the printer shows that it is free again
  // for a moment before it is idle, and the feed takes the session anew.
  const UINT16 idle[] = {0, kPhaseListEnd};
  WaitPrinterStatus(port, idle, kIdleWaitMs, FALSE);
  port->Feeding = 1;
  RunTapeFeed(port, port->MonitorSession, mode);
  port->Feeding = 0;
  if (opened) EndLowerJob(port);
}

}  // namespace

ReprintState FeedInMachine(LM_PORT_RECORD* port, bool cut) {
  auto saved = AllocGlobalBlock<BYTE>(kJobPartBytes);
  if (!saved) {
    port->ErrorMessageId = kMsgNoMemory;
    return ReprintState::kReport;
  }
  std::memcpy(saved.get(), JobPart(port), kJobPartBytes);
  Feed(port, cut);
  ShowFeedDialog(port, port->MonitorSession, cut ? 1 : 0, 1);
  std::memcpy(JobPart(port), saved.get(), kJobPartBytes);
  return ReprintState::kAsk;
}
