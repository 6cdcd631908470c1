#include <winplat/net_control.h>

#include "winsock/port_table.h"

namespace winplat {

std::vector<PortMapping> PortMappings() {
  std::vector<PortMapping> out;
  for (const auto& e : ws::ports::snapshot().ports)
    out.push_back(PortMapping{e.proto == ws::ports::Proto::tcp ? "tcp" : "udp", ws::address_text(e.sim), e.sim.port,
                              e.host_port, e.pid});
  return out;
}

bool AddNetworkAddress(std::string_view address) {
  auto e = ws::parse_address(address);
  return e && !ws::is_any(*e) && ws::ports::add_address(*e);
}

bool RemoveNetworkAddress(std::string_view address) {
  auto e = ws::parse_address(address);
  return e && ws::ports::remove_address(*e);
}

}  // namespace winplat
