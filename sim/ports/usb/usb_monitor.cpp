// usbmon.dll: the port monitor of the machine's USB printer ports. Each port reaches its printer through
// the device channel under run/devices; the printer-class control codes go over the same channel.
#include <winsplp.h>

#include "common/live_handles.h"
#include "common/monitor_edge.h"
#include "common/port_entries.h"
#include "common/port_info.h"
#include "usb/usb_port.h"
#include "usb/usb_port_list.h"

namespace sim::ports {
namespace {

constexpr std::u16string_view kMonitorName = u"USB Monitor";
constexpr std::u16string_view kDescription = u"USB printer port";

// The spooler's registry calls, when it hands them over: each port listed is recorded under the
// monitor's key (Ports\<port>), so the port stays known to the spooler while its printer is away.
struct UsbMonitor {
  explicit UsbMonitor(const MONITORINIT& init)
      : root(init.hckRegistryRoot), reg(init.pMonitorReg ? *init.pMonitorReg : MONITORREG{}), spooler(init.hSpooler) {}
  void Record(const std::u16string& port) const {
    if (!reg.fpCreateKey || !reg.fpCloseKey) return;
    HKEYMONITOR key = nullptr;
    DWORD disposition = 0;
    std::u16string path = u"Ports\\" + port;
    if (reg.fpCreateKey(root, path.c_str(), 0, KEY_ALL_ACCESS, nullptr, &key, &disposition, spooler) == ERROR_SUCCESS)
      reg.fpCloseKey(key, spooler);
  }
  HKEYMONITOR root;
  MONITORREG reg;
  HANDLE spooler;
};

// Goes with the library when it is unloaded.
LiveHandles& Live() {
  static LiveHandles live;
  return live;
}

template <class T>
std::shared_ptr<T> Checked(HANDLE handle) {
  return Live().Get<T>(handle);
}

struct Usb {
  using Port = UsbPort;
  static constexpr std::string_view kModule = kUsbModule;
  static LiveHandles& Live() { return ports::Live(); }
};
using Entries = PortEntries<Usb>;

BOOL WINAPI EnumPorts(HANDLE monitor, LPWSTR, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                      LPDWORD returned) {
  return Guard(kUsbModule, "EnumPorts", [&] {
    auto m = Checked<UsbMonitor>(monitor);
    std::vector<PortListing> list;
    for (const std::u16string& name : ListUsbPorts()) {
      m->Record(name);
      list.push_back({name, std::u16string(kMonitorName), std::u16string(kDescription),
                      PORT_TYPE_WRITE | PORT_TYPE_READ});
    }
    return PackPorts(list, level, ports, size, needed, returned);
  });
}

BOOL WINAPI OpenPort(HANDLE monitor, LPWSTR name, PHANDLE handle) {
  return Guard(kUsbModule, "OpenPort", [&] {
    Checked<UsbMonitor>(monitor);
    if (!handle) throw PortFailure{ERROR_INVALID_PARAMETER};
    if (!name || !IsUsbPortName(name)) throw PortFailure{ERROR_UNKNOWN_PORT};
    *handle = Live().Add(std::make_shared<UsbPort>(name, DeviceChannel(name)));
    return true;
  });
}

BOOL WINAPI StartDocPort(HANDLE port, LPWSTR, DWORD, DWORD level, LPBYTE info) {
  return Guard(kUsbModule, "StartDocPort", [&] {
    CheckDocInfo(level, info);  // before the handle, as this monitor has always answered
    return Checked<UsbPort>(port)->StartDoc();
  });
}

MONITOR2 MakeTable() {
  MONITOR2 t = Entries::Table();
  t.pfnEnumPorts = EnumPorts;
  t.pfnOpenPort = OpenPort;
  t.pfnStartDocPort = StartDocPort;
  return t;
}

MONITOR2 g_table = MakeTable();

}  // namespace
}  // namespace sim::ports

DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor) {
  using namespace sim::ports;
  LPMONITOR2 table = nullptr;
  Guard(kUsbModule, "InitializePrintMonitor2", [&] {
    if (!init || init->cbSize < sizeof(MONITORINIT) || !monitor ||
        (init->pMonitorReg && init->pMonitorReg->cbSize < sizeof(MONITORREG)))
      throw PortFailure{ERROR_INVALID_PARAMETER};
    auto m = std::make_shared<UsbMonitor>(*init);
    for (const std::u16string& name : ListUsbPorts()) m->Record(name);
    *monitor = Live().Add(m);
    table = &g_table;
    return true;
  });
  return table;
}
