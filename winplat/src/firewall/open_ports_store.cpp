#include "firewall/open_ports_store.h"

#include "base/machine.h"
#include "registry/machine_key.h"

namespace winplat::firewall {
namespace {

using registry::MachineKey;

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

bool read_string(HKEY key, const std::u16string& name, std::u16string& out) {
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
    return false;
  std::u16string text(bytes / sizeof(WCHAR) + 1, u'\0');
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &bytes) !=
      ERROR_SUCCESS)
    return false;
  text.resize(bytes / sizeof(WCHAR));
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  out = text;
  return true;
}

}  // namespace

HRESULT require_admin() { return machine::effective_identity().admin ? S_OK : E_ACCESSDENIED; }

std::vector<OpenPortEntry> list_open_ports(Profile profile) {
  std::vector<OpenPortEntry> out;
  MachineKey key(list_key(profile), KEY_READ);
  if (key.status() != ERROR_SUCCESS) return out;
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    DWORD len = 64;
    LSTATUS rc = RegEnumValueW(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    std::u16string data;
    OpenPortEntry e;
    if (rc == ERROR_SUCCESS && read_string(key.get(), name, data) && parse_data(data, e)) out.push_back(e);
  }
  return out;
}

HRESULT find_open_port(Profile profile, LONG port, NET_FW_IP_PROTOCOL protocol, OpenPortEntry& out) {
  MachineKey key(list_key(profile), KEY_READ);
  std::u16string data;
  if (key.status() != ERROR_SUCCESS || !read_string(key.get(), value_name(port, protocol), data) ||
      !parse_data(data, out))
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return S_OK;
}

HRESULT store_open_port(Profile profile, const OpenPortEntry& entry) {
  if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
  MachineKey key(list_key(profile), KEY_READ | KEY_WRITE, true);
  if (key.status() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(key.status()));
  std::u16string data = value_data(entry);
  LSTATUS rc = RegSetValueExW(key.get(), value_name(entry.port, entry.protocol).c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR)));
  return HRESULT_FROM_WIN32(static_cast<DWORD>(rc));
}

HRESULT remove_open_port(Profile profile, LONG port, NET_FW_IP_PROTOCOL protocol) {
  if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
  MachineKey key(list_key(profile), KEY_READ | KEY_WRITE, true);
  if (key.status() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(key.status()));
  return HRESULT_FROM_WIN32(static_cast<DWORD>(RegDeleteValueW(key.get(), value_name(port, protocol).c_str())));
}

bool read_switch(Profile profile, const char16_t* name, bool fallback) {
  MachineKey key(profile_key(profile), KEY_READ);
  DWORD value = 0, bytes = sizeof value, type = 0;
  if (key.status() != ERROR_SUCCESS ||
      RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return fallback;
  return value != 0;
}

HRESULT write_switch(Profile profile, const char16_t* name, bool on) {
  if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
  MachineKey key(profile_key(profile), KEY_READ | KEY_WRITE, true);
  if (key.status() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(key.status()));
  DWORD value = on ? 1 : 0;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(
      RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value)));
}

}  // namespace winplat::firewall
