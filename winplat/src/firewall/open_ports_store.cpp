#include "firewall/open_ports_store.h"

#include "base/machine.h"
#include "registry/reg_key.h"

namespace winplat::firewall {
namespace {

using registry::RegKey;

constexpr char16_t kPolicyKey[] = u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\";

std::u16string profile_key(Profile p) {
  return std::u16string(kPolicyKey) + (p == Profile::domain ? u"DomainProfile" : u"StandardProfile");
}
std::u16string list_key(Profile p) { return profile_key(p) + u"\\GloballyOpenPorts\\List"; }

const char16_t* protocol_text(NET_FW_IP_PROTOCOL p) { return p == NET_FW_IP_PROTOCOL_UDP ? u"UDP" : u"TCP"; }

std::u16string value_name(LONG port, NET_FW_IP_PROTOCOL protocol) {
  std::string digits = std::to_string(port);
  return std::u16string(digits.begin(), digits.end()) + u":" + protocol_text(protocol);
}

std::u16string value_data(const OpenPortEntry& e) {
  return value_name(e.port, e.protocol) + u":" + e.scope + u":" + (e.enabled ? u"Enabled" : u"Disabled") + u":" +
         e.name;
}

// "<port>:<proto>:<scope>:<Enabled|Disabled>:<name>"; the name may itself hold colons.
bool parse_data(const std::u16string& data, OpenPortEntry& e) {
  size_t at[4];
  size_t from = 0;
  for (auto& colon : at) {
    colon = data.find(u':', from);
    if (colon == std::u16string::npos) return false;
    from = colon + 1;
  }
  LONG port = 0;
  for (size_t i = 0; i < at[0]; ++i) {
    if (data[i] < u'0' || data[i] > u'9' || port > 65535) return false;
    port = port * 10 + (data[i] - u'0');
  }
  std::u16string proto = data.substr(at[0] + 1, at[1] - at[0] - 1);
  if (proto != u"TCP" && proto != u"UDP") return false;
  e.port = port;
  e.protocol = proto == u"TCP" ? NET_FW_IP_PROTOCOL_TCP : NET_FW_IP_PROTOCOL_UDP;
  e.scope = data.substr(at[1] + 1, at[2] - at[1] - 1);
  e.enabled = data.substr(at[2] + 1, at[3] - at[2] - 1) == u"Enabled";
  e.name = data.substr(at[3] + 1);
  return true;
}

// The key below HKEY_LOCAL_MACHINE, created for writers; the open or create call's result.
LSTATUS open_key(const std::u16string& path, bool write, RegKey& key) {
  return write ? RegKey::create(HKEY_LOCAL_MACHINE, path, key, KEY_READ | KEY_WRITE)
               : RegKey::open(HKEY_LOCAL_MACHINE, path, key, KEY_READ);
}

HRESULT result_of(LSTATUS rc) { return HRESULT_FROM_WIN32(static_cast<DWORD>(rc)); }

}  // namespace

HRESULT require_admin() { return machine::effective_identity().admin ? S_OK : E_ACCESSDENIED; }

std::vector<OpenPortEntry> list_open_ports(Profile profile) {
  std::vector<OpenPortEntry> out;
  RegKey key;
  if (open_key(list_key(profile), false, key) != ERROR_SUCCESS) return out;
  for (const auto& name : key.value_names()) {
    auto data = key.find_text(name);
    OpenPortEntry e;
    if (data && parse_data(*data, e)) out.push_back(e);
  }
  return out;
}

HRESULT find_open_port(Profile profile, LONG port, NET_FW_IP_PROTOCOL protocol, OpenPortEntry& out) {
  RegKey key;
  std::optional<std::u16string> data;
  if (open_key(list_key(profile), false, key) != ERROR_SUCCESS || !(data = key.find_text(value_name(port, protocol))) ||
      !parse_data(*data, out))
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return S_OK;
}

HRESULT store_open_port(Profile profile, const OpenPortEntry& entry) {
  if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
  RegKey key;
  if (LSTATUS rc = open_key(list_key(profile), true, key)) return result_of(rc);
  return result_of(key.set_text(value_name(entry.port, entry.protocol), value_data(entry)));
}

HRESULT remove_open_port(Profile profile, LONG port, NET_FW_IP_PROTOCOL protocol) {
  if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
  RegKey key;
  if (LSTATUS rc = open_key(list_key(profile), true, key)) return result_of(rc);
  return result_of(key.remove_value(value_name(port, protocol)));
}

bool read_switch(Profile profile, const char16_t* name, bool fallback) {
  RegKey key;
  if (open_key(profile_key(profile), false, key) != ERROR_SUCCESS) return fallback;
  auto value = key.find_dword(name);
  return value ? *value != 0 : fallback;
}

HRESULT write_switch(Profile profile, const char16_t* name, bool on) {
  if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
  RegKey key;
  if (LSTATUS rc = open_key(profile_key(profile), true, key)) return result_of(rc);
  return result_of(key.set_dword(name, on ? 1 : 0));
}

}  // namespace winplat::firewall
