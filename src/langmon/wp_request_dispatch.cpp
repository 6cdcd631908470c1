// The second server's dispatcher: every request gets one 264-byte reply, zeroed but for what its code
// fills, then its message is released.
#include <algorithm>
#include <cstring>

#include "langmon/port_guard.h"
#include "langmon/request_ops.h"
#include "langmon/request_servers.h"
#include "langmon/send_loop.h"
#include "langmon/wp_request.h"

namespace {

void Progress(LM_PORT_RECORD* port, DWORD jobId, WP_REPLY* reply) {
  DWORD current = port->ProgressJobId;
  if (jobId != current && jobId != kWpAnyJob) return;
  WP_PROGRESS progress{current, current == port->JobId && HasPortJob(port) ? 1u : 0u, port->PagesSentPeak,
                       port->PrinterCounter};
  std::memcpy(reply->data, &progress, sizeof progress);
  reply->status = 1;
}

void Status(LM_PORT_RECORD* port, WP_REPLY* reply) {
  if (QueryPrinterStatus(port, FALSE, nullptr, nullptr, 0)) {
    std::memcpy(reply->data, port->Status, kLmStatusBlockSize);
    reply->status = 1;
  } else {
    std::memset(reply->data, 0xFF, sizeof reply->data);
  }
}

void Serve(LM_PORT_RECORD* port, const WP_REQUEST& request, WP_REPLY* reply) {
  switch (request.code) {
    case WPREQ_PING:
      reply->status = 1;
      return;
    case WPREQ_GET_JOB_PROGRESS:
      return Progress(port, request.data.jobId, reply);
    case WPREQ_CHECK_CONNECT: {
      DWORD answer = CheckConnection(port);
      std::memcpy(reply->data, &answer, sizeof answer);
      reply->status = 1;
      return;
    }
    case WPREQ_GET_STATUS:
      return Status(port, reply);
  }
}

}  // namespace

void WINAPI DispatchWpRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID record, LPBYTE request,
                              DWORD length) {
  auto* port = static_cast<LM_PORT_RECORD*>(record);
  WP_REQUEST copy{};
  if (request) std::memcpy(&copy, request, std::min<DWORD>(length, sizeof copy));
  WP_REPLY reply{};
  {
    PortUse use(port);
    if (use && length >= sizeof(DWORD)) Serve(port, copy, &reply);
  }
  RtouResponseMessage(server, message, &reply, sizeof reply);
  RtouCloseMessage(server, message);
}
