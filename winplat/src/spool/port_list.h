// The ports the spooler knows: the local ports (values of the Ports key) and each port monitor's
// ports (Monitors\<monitor>\Ports\<port>).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace winplat::spool {

inline constexpr std::u16string_view kLocalPortMonitor = u"Local Port";

struct PortEntry {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
  DWORD type = 0;  // PORT_TYPE_*
};

std::vector<PortEntry> list_ports();
// Among the ports the running spooler service's monitors list, else among those of list_ports.
bool port_exists(std::u16string_view name);

}  // namespace winplat::spool
