// The client API's calls into the machine's spooler service (spoolsv/request_handlers.cpp answers
// them). Without a running service the port calls fall back to what the spooler keeps in the
// registry; the monitor calls fail with RPC_S_SERVER_UNAVAILABLE.
#pragma once
#include <windows.h>

#include <optional>
#include <string_view>
#include <vector>

#include "spool/port_list.h"

namespace winplat::spool::service {

// Every port the monitors list now; nullopt when no service runs.
std::optional<std::vector<PortEntry>> ports(DWORD& error);
// Each returns the Windows error (ERROR_SUCCESS).
DWORD add_port(std::u16string_view monitor);
DWORD delete_port(std::u16string_view port);
DWORD load_monitor(std::u16string_view monitor);
struct XcvOpened {
  DWORD id = 0;
  ACCESS_MASK granted = 0;
};
DWORD xcv_open(bool port, std::u16string_view object, ACCESS_MASK desired, XcvOpened& out);
struct XcvAnswer {
  DWORD status = 0;
  DWORD needed = 0;
  std::vector<uint8_t> output;
};
DWORD xcv_data(DWORD id, std::u16string_view name, const BYTE* input, DWORD input_size, DWORD output_size,
               XcvAnswer& out);
DWORD xcv_close(DWORD id);

}  // namespace winplat::spool::service
