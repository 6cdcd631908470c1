#include "usb_device.h"

#include <winplat/devices_control.h>


namespace sim::program {
namespace {

struct UsbIdentity {
  const char16_t* device;    // vendor and product of the USB device
  const char16_t* function;  // the printer function's id, from its IEEE 1284 device id
};

UsbIdentity Identity(Model model) {
  if (model == Model::kB) return {u"USB\\VID_0000&PID_0220", u"HALVERNORBELL_PRO_VT3D2A"};
  return {u"USB\\VID_0000&PID_3100", u"HALVERNORBELL_PRO_VT91C6"};
}

// Ports and serials are letters and digits.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string DeviceId(Model model, const std::string& serial) {
  return std::u16string(Identity(model).device) + u"\\" + Widen(serial);
}

}  // namespace

bool PlugUsbDevice(Model model, const std::string& port, const std::string& serial) {
  UsbIdentity id = Identity(model);
  winplat::DeviceNode usb;
  usb.instance_id = DeviceId(model, serial);
  usb.setup_class = u"USB";
  usb.hardware_ids = std::vector<std::u16string>{std::u16string(id.device) + u"&REV_0100", id.device};
  winplat::DeviceNode function;
  function.instance_id = u"USBPRINT\\" + std::u16string(id.function) + u"\\" + Widen(port);
  function.parent = usb.instance_id;
  function.setup_class = u"PRINTER";
  function.hardware_ids = std::vector<std::u16string>{u"USBPRINT\\" + std::u16string(id.function), id.function};
  return winplat::AddDeviceNode(usb) && winplat::AddDeviceNode(function);
}

void UnplugUsbDevice(Model model, const std::string& serial) { winplat::RemoveDeviceNode(DeviceId(model, serial)); }

}  // namespace sim::program
