// The firewall's machine state, in the registry where the firewall of that Windows generation kept
// it, shared by every process of the machine:
//
//   HKLM\SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy\<Profile>
//     EnableFirewall, DoNotAllowExceptions, ... (REG_DWORD)
//     GloballyOpenPorts\List   "<port>:<TCP|UDP>" = "<port>:<TCP|UDP>:<scope>:<Enabled|Disabled>:<name>"
//
// Reading is open to everyone; changes need an administrator (E_ACCESSDENIED otherwise).
#pragma once
#include <netfw.h>

#include <string>
#include <vector>

namespace winplat::firewall {

enum class Profile { domain, standard };

struct OpenPortEntry {
  LONG port = 0;
  NET_FW_IP_PROTOCOL protocol = NET_FW_IP_PROTOCOL_TCP;
  std::u16string scope = u"*";  // "*" all networks, "LocalSubNet", or a list of addresses
  bool enabled = true;
  std::u16string name;
};

std::vector<OpenPortEntry> list_open_ports(Profile profile);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the port has no entry.
HRESULT find_open_port(Profile profile, LONG port, NET_FW_IP_PROTOCOL protocol, OpenPortEntry& out);
// Adds the entry or replaces the one of the same port and protocol.
HRESULT store_open_port(Profile profile, const OpenPortEntry& entry);
HRESULT remove_open_port(Profile profile, LONG port, NET_FW_IP_PROTOCOL protocol);

// A REG_DWORD switch of the profile key (missing: `fallback`).
bool read_switch(Profile profile, const char16_t* name, bool fallback);
HRESULT write_switch(Profile profile, const char16_t* name, bool on);

// E_ACCESSDENIED unless the process runs as an administrator.
HRESULT require_admin();

}  // namespace winplat::firewall
