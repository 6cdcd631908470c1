// The TCP/IP monitor's ports, kept under its registry key through the spooler's MONITORREG calls:
// Ports\<port name> with the values "Address", "PortNumber", "AddressKind", "Product", "Device",
// "LocalAddress" and "StatusSize" (the status block bytes the language monitor asked for; 24 until told).
#pragma once
#include <winsplp.h>

#include <optional>
#include <string>
#include <vector>

namespace sim::ports {

inline constexpr DWORD kDefaultStatusSize = 24;
inline constexpr DWORD kRawPort = 9100;

struct TcpPortEntry {
  std::u16string name, address, product, device, localAddress;
  DWORD port = kRawPort;
  DWORD addressKind = 0;
  DWORD statusSize = kDefaultStatusSize;
};

class PortStore {
 public:
  PortStore(const MONITORINIT& init) : root_(init.hckRegistryRoot), reg_(*init.pMonitorReg), spooler_(init.hSpooler) {}

  std::vector<std::u16string> Names() const;
  std::optional<TcpPortEntry> Find(std::u16string_view name) const;
  // ERROR_SUCCESS, or the registry's error.
  LONG Save(const TcpPortEntry& entry);
  LONG SetStatusSize(std::u16string_view name, DWORD size);
  // ERROR_UNKNOWN_PORT for a port it does not keep.
  LONG Delete(std::u16string_view name);

 private:
  HKEYMONITOR root_;
  MONITORREG reg_;
  HANDLE spooler_;
};

}  // namespace sim::ports
