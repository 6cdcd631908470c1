/*
 * Reads and writes port entries through the spooler's registry functions, passing `root_` and
 * `spooler_` along each time. Nothing is cached, so every call sees the registry as it is. Key
 * builds the path that Find, Save and SetStatusSize open, while Names and Delete work on the
 * parent key. Each key that is opened is closed again before the method returns.
 */
#include "tcpip/tcpip_port_store.h"

namespace sim::ports {
namespace {

constexpr const char16_t* kPorts = u"Ports";

std::u16string Key(std::u16string_view name) { return std::u16string(kPorts) + u"\\" + std::u16string(name); }

}  // namespace

std::vector<std::u16string> PortStore::Names() const {
  std::vector<std::u16string> names;
  HKEYMONITOR ports = nullptr;
  // A missing "Ports" key simply means no ports yet, so the list is empty.
  if (reg_.fpOpenKey(root_, kPorts, KEY_READ, &ports, spooler_) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    // Goes in as the buffer's size and comes back as the name's length without its zero, so it has
    // to be reset on every round.
    DWORD chars = 256;
    // Any error ends the list, not just the one for running out of keys.
    if (reg_.fpEnumKey(ports, i, name, &chars, nullptr, spooler_) != ERROR_SUCCESS) break;
    names.emplace_back(name, chars);
  }
  reg_.fpCloseKey(ports, spooler_);
  return names;
}

std::optional<TcpPortEntry> PortStore::Find(std::u16string_view name) const {
  HKEYMONITOR key = nullptr;
  // An empty name would give the path "Ports\", which names no port, so it is refused before the
  // registry is asked.
  if (name.empty() || reg_.fpOpenKey(root_, Key(name).c_str(), KEY_READ, &key, spooler_) != ERROR_SUCCESS)
    return std::nullopt;
  TcpPortEntry e;
  e.name = name;
  auto text = [&](const char16_t* value, std::u16string* out) {
    char16_t buffer[64] = {};
    // Offers 126 of the 128 bytes, so the zeroed last character ends the text even if the stored
    // value has no closing zero. c_str() then cuts at the first zero.
    DWORD type = 0, bytes = sizeof buffer - sizeof(char16_t);
    if (reg_.fpQueryValue(key, value, &type, reinterpret_cast<BYTE*>(buffer), &bytes, spooler_) == ERROR_SUCCESS &&
        type == REG_SZ)
      *out = std::u16string(buffer, bytes / sizeof(char16_t)).c_str();
  };
  auto number = [&](const char16_t* value, DWORD* out) {
    DWORD type = 0, v = 0, bytes = sizeof v;
    // A missing value, or one of the wrong type or size, leaves the default from TcpPortEntry,
    // such as 9100 for the port.
    if (reg_.fpQueryValue(key, value, &type, reinterpret_cast<BYTE*>(&v), &bytes, spooler_) == ERROR_SUCCESS &&
        type == REG_DWORD && bytes == sizeof v)
      *out = v;
  };
  text(u"Address", &e.address);
  text(u"Product", &e.product);
  text(u"Device", &e.device);
  text(u"LocalAddress", &e.localAddress);
  number(u"PortNumber", &e.port);
  number(u"AddressKind", &e.addressKind);
  number(u"StatusSize", &e.statusSize);
  reg_.fpCloseKey(key, spooler_);
  return e;
}

LONG PortStore::Save(const TcpPortEntry& e) {
  HKEYMONITOR key = nullptr;
  DWORD disposition = 0;
  // Creating a key that exists opens it, so saving under a known name overwrites its values.
  LONG r = reg_.fpCreateKey(root_, Key(e.name).c_str(), 0, KEY_ALL_ACCESS, nullptr, &key, &disposition, spooler_);
  if (r != ERROR_SUCCESS) return r;
  auto text = [&](const char16_t* value, const std::u16string& s) {
    // After the first failure the remaining values are skipped and `r` keeps that error for the
    // caller, while the key is still closed below.
    if (r == ERROR_SUCCESS)
      r = reg_.fpSetValue(key, value, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                          static_cast<DWORD>((s.size() + 1) * sizeof(char16_t)), spooler_);
  };
  auto number = [&](const char16_t* value, DWORD v) {
    if (r == ERROR_SUCCESS) r = reg_.fpSetValue(key, value, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v, spooler_);
  };
  text(u"Address", e.address);
  text(u"Product", e.product);
  text(u"Device", e.device);
  text(u"LocalAddress", e.localAddress);
  number(u"PortNumber", e.port);
  number(u"AddressKind", e.addressKind);
  number(u"StatusSize", e.statusSize);
  reg_.fpCloseKey(key, spooler_);
  return r;
}

LONG PortStore::SetStatusSize(std::u16string_view name, DWORD size) {
  HKEYMONITOR key = nullptr;
  // Opens rather than creates, so a size for an unknown name can't bring a port into being. Any
  // failure to open is reported as an unknown port.
  LONG r = reg_.fpOpenKey(root_, Key(name).c_str(), KEY_ALL_ACCESS, &key, spooler_);
  if (r != ERROR_SUCCESS) return ERROR_UNKNOWN_PORT;
  r = reg_.fpSetValue(key, u"StatusSize", REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size, spooler_);
  reg_.fpCloseKey(key, spooler_);
  return r;
}

LONG PortStore::Delete(std::u16string_view name) {
  // Turns away empty and unknown names first, so that errors after this point are the registry's
  // own.
  if (!Find(name)) return ERROR_UNKNOWN_PORT;
  HKEYMONITOR ports = nullptr;
  LONG r = reg_.fpOpenKey(root_, kPorts, KEY_ALL_ACCESS, &ports, spooler_);
  if (r != ERROR_SUCCESS) return r;
  r = reg_.fpDeleteKey(ports, std::u16string(name).c_str(), spooler_);
  reg_.fpCloseKey(ports, spooler_);
  return r;
}

}  // namespace sim::ports
