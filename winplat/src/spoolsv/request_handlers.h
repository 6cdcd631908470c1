// The spooler service's answers to the client API's requests (spool/spooler_wire.h): port lists, port
// administration and Xcv calls routed to the monitors. Run as the calling client.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "spoolsv/monitor_set.h"
#include "spoolsv/xcv_table.h"

namespace winplat::spoolsv {

struct RequestContext {
  MonitorSet& monitors;
  XcvTable& xcv;
  DWORD client_pid = 0;
};

// The reply message for one request; a malformed request gets ERROR_INVALID_PARAMETER.
std::vector<uint8_t> handle_request(RequestContext& ctx, std::span<const uint8_t> request);

}  // namespace winplat::spoolsv
