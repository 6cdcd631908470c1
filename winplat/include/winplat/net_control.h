// Control of the simulated machine's network for tests and simulated devices: the port map that
// carries simulated endpoints over host loopback, device addresses, and the firewall's globally open
// ports. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winplat {

struct PortMapping {
  std::string protocol;  // "tcp" or "udp"
  std::string address;   // as bound: "0.0.0.0", "::", "127.0.0.1", a device address
  uint16_t port = 0;     // the simulated port the program sees
  uint16_t host_port = 0;
  int pid = 0;
};
// The live bindings of the machine in use, in the order they were made.
WINPLAT_EXPORT std::vector<PortMapping> PortMappings();

// Makes this process answer at a simulated device address ("192.168.10.20"): it may bind it, and the
// machine's processes reach it there. Ends with the process. False for text that is not an address.
WINPLAT_EXPORT bool AddNetworkAddress(std::string_view address);
WINPLAT_EXPORT bool RemoveNetworkAddress(std::string_view address);

struct FirewallOpenPort {
  LONG port = 0;
  LONG protocol = 0;     // NET_FW_IP_PROTOCOL_TCP (6) or _UDP (17)
  std::u16string scope;  // "*" (all networks), "LocalSubNet" or an address list
  bool enabled = false;
  std::u16string name;
};
// The globally open ports of the firewall's standard profile, as the registry keeps them.
WINPLAT_EXPORT std::vector<FirewallOpenPort> FirewallOpenPorts();

}  // namespace winplat
