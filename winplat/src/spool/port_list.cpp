#include "spool/port_list.h"

#include <winspool.h>

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/service_calls.h"
#include "spool/spool_names.h"

namespace winplat::spool {

using registry::RegKey;

std::vector<PortEntry> list_ports() {
  ensure_state();
  std::vector<PortEntry> ports;
  if (auto local = RegKey::open(HKEY_LOCAL_MACHINE, kPortsKey))
    for (auto& name : local->value_names())
      ports.push_back({std::move(name), std::u16string(kLocalPortMonitor), std::u16string(kLocalPortMonitor), PORT_TYPE_WRITE});
  if (auto monitors = RegKey::open(HKEY_LOCAL_MACHINE, kMonitorsKey)) {
    for (auto& monitor : monitors->subkeys()) {
      auto own = RegKey::open(monitors->get(), monitor + u"\\Ports");
      if (!own) continue;
      for (auto& name : own->subkeys()) ports.push_back({std::move(name), monitor, monitor, PORT_TYPE_WRITE | PORT_TYPE_READ});
    }
  }
  return ports;
}

bool port_exists(std::u16string_view name) {
  DWORD error = 0;
  auto live = service::ports(error);  // what the running service's monitors list now
  for (const auto& p : live && !error ? *live : list_ports())
    if (equal_nocase(p.name, name)) return true;
  return false;
}

}  // namespace winplat::spool
