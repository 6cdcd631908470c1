// The machine's USB printer ports: one for each printer device channel under <machine root>/run/devices
// whose name begins with "USB", in name order. The switch "usbmon!EnumPorts:<port>" leaves a port out.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sim::ports {

std::filesystem::path DeviceChannel(const std::u16string& port);
std::vector<std::u16string> ListUsbPorts();
// "USB" and one to three digits.
bool IsUsbPortName(std::u16string_view name);

}  // namespace sim::ports
