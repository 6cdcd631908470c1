#include "usb/usb_port_list.h"

#include <winplat/control.h>

#include <algorithm>

#include "common/monitor_edge.h"
#include "usb/usb_port.h"

namespace fs = std::filesystem;

namespace sim::ports {
namespace {

fs::path DevicesFolder() { return winplat::MachineRoot() / "run" / "devices"; }

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace

bool IsUsbPortName(std::u16string_view name) {
  if (!name.starts_with(u"USB") || name.size() < 4 || name.size() > 6) return false;
  return std::all_of(name.begin() + 3, name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

fs::path DeviceChannel(const std::u16string& port) { return DevicesFolder() / Narrow(port); }

std::vector<std::u16string> ListUsbPorts() {
  std::vector<std::u16string> ports;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(DevicesFolder(), ec)) {
    std::string name = e.path().filename().string();
    std::u16string wide(name.begin(), name.end());
    if (!IsUsbPortName(wide) || !e.is_socket(ec)) continue;
    if (winplat::TakeFault(SwitchName(kUsbModule, "EnumPorts:" + name))) continue;
    ports.push_back(wide);
  }
  std::sort(ports.begin(), ports.end());
  return ports;
}

}  // namespace sim::ports
