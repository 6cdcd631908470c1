#include <winplat/net_control.h>

#include "firewall/open_ports_store.h"

namespace winplat {

std::vector<FirewallOpenPort> FirewallOpenPorts() {
  std::vector<FirewallOpenPort> out;
  for (const auto& e : firewall::list_open_ports(firewall::Profile::standard))
    out.push_back(FirewallOpenPort{e.port, static_cast<LONG>(e.protocol), e.scope, e.enabled, e.name});
  return out;
}

}  // namespace winplat
