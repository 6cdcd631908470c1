// EnumPorts answers: PORT_INFO_1W or PORT_INFO_2W records at the front of the caller's buffer and their
// texts packed behind them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace sim::ports {

struct PortListing {
  std::u16string name, monitor, description;
  DWORD type = 0;
};

// EnumPorts of `ports` at `level`: TRUE with the count, or FALSE with ERROR_INVALID_LEVEL or
// ERROR_INSUFFICIENT_BUFFER (`needed` says how much is wanted either way it fits or not).
BOOL PackPorts(const std::vector<PortListing>& ports, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned);

}  // namespace sim::ports
