// The port job a request runs on, the request's own blocks inside it, and the messages and status-monitor
// sessions of requests.
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/job_logs.h"
#include "langmon/job_messages.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_ids.h"
#include "langmon/monitor_session.h"
#include "langmon/port_guard.h"
#include "langmon/port_io.h"
#include "langmon/request_ops.h"

namespace {

constexpr DWORD kMsgRequestCancelled = 1302;
constexpr int kAnonymousTries = 5;
constexpr DWORD kRetryMs = 1000;

}  // namespace

RequestPortJob::RequestPortJob(LM_PORT_RECORD* port) : port_(port), held_(TryTakePortJob(port)) {}

RequestPortJob::~RequestPortJob() {
  // Keep clears the flag, so a kept job stays taken and must be released elsewhere.
  if (held_) ReleasePortJob(port_);
}

void ApplyRequestBlocks(LM_PORT_RECORD* port, const RequestBlocks* blocks) {
  if (!blocks) return;
  // The flags are replaced, not merged with what the record held; without blocks the record keeps
  // its own.
  port->EscapeFlags = blocks->escapeFlags;
  port->ErrorLogBlock = blocks->errorLog;
  std::memcpy(port->TapeRecordPath, blocks->tapeRecordPath, sizeof port->TapeRecordPath);
}

bool RequestSilent(const RequestBlocks* blocks) {
  // The flag has to be tested as well: a default block has showMessages 0, and without the flag
  // that must not silence anything.
  return blocks && (blocks->escapeFlags & kEscapeErrorLog) && blocks->errorLog.showMessages == 0;
}

void ShowRequestMessage(LM_PORT_RECORD* port, HANDLE session, DWORD id, const RequestBlocks* blocks) {
  if (!id) return;
  if (!RequestSilent(blocks))
    SendMessageBox(port, session, LoadMessage(id).c_str(), ReadPortNames(port).DriverName, MB_ICONINFORMATION,
                   IDOK, false);
  // Silence suppresses only the box; the error is reported either way.
  ReportJobError(port, id, 0);
}

void ShowPortBusy(LM_PORT_RECORD* port, HANDLE session, const RequestBlocks* blocks) {
  // The Bluetooth wording goes first, whatever the model; only other ports choose between the two
  // model texts.
  DWORD id = IsBtPort(port) || IsBlePort(port) ? msg::kNotConnectedBt : kModelA ? msg::kNotConnected : msg::kNotConnectedB;
  if (RequestSilent(blocks)) return;
  SendMessageBox(port, session, LoadMessage(id).c_str(), ReadPortNames(port).DriverName, MB_ICONINFORMATION, IDOK,
                 false);
}

HANDLE OpenRequestSession(LM_PORT_RECORD* port, LPCWSTR computerName, LPCWSTR userName) {
  HANDLE session = OpenStatusMonitorSession(port, computerName, userName);
  // A retry without the user makes sense only if a user was given; otherwise it would repeat the
  // first call.
  if (!session && userName && userName[0]) session = OpenStatusMonitorSession(port, computerName, nullptr);
  // Without a computer name the tries end here. With one, five anonymous tries have four pauses
  // between them, so about four seconds of waiting at most, cut short when the port closes.
  if (!session && computerName && computerName[0]) {
    for (int k = 0; k < kAnonymousTries && !session && !IsPortClosing(port); ++k) {
      if (k) Sleep(kRetryMs);
      session = OpenStatusMonitorSession(port, nullptr, nullptr);
    }
  }
  return session;
}

void ReportRequestCancelled(LM_PORT_RECORD* port, const RequestBlocks* blocks) {
  if (!RequestSilent(blocks))
    NotifyUser(LoadMessage(kMsgRequestCancelled).c_str(), ReadPortNames(port).DriverName, MB_ICONERROR);
  // Reported even when the notice was suppressed, so a silent request still leaves a trace of the
  // cancelled feed.
  ReportJobError(port, kMsgRequestCancelled, 0);
}
