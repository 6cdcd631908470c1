/*
 * Adds nodes to the simulated device tree and fails the running test if one is refused. A USB
 * printer takes two nodes, the device that carries the serial number and then the printer
 * function, tied to it by the parent's instance id; other printers are single nodes without a
 * parent.
 */
#include "device_tree_fixture.h"

#include <gtest/gtest.h>

namespace uitest {

std::u16string DeviceTreeTest::PlugUsbPrinter(const std::u16string& serial, const std::u16string& hardwareId) {
  winplat::DeviceNode usb;
  usb.instance_id = u"USB\\VID_0000&PID_3100\\" + serial;
  usb.setup_class = u"USB";
  usb.hardware_ids = std::vector<std::u16string>{u"USB\\VID_0000&PID_3100&REV_0100", u"USB\\VID_0000&PID_3100"};
  EXPECT_TRUE(winplat::AddDeviceNode(usb));
  winplat::DeviceNode function;
  // Without a backslash find gives npos, and npos + 1 wraps to 0, so the whole id is used.
  std::u16string model = hardwareId.substr(hardwareId.find(u'\\') + 1);
  // The counter gives each printer of a test its own instance id: USB001, then USB002.
  function.instance_id = hardwareId + u"\\7&2C4E&0&USB00" + std::u16string(1, u'1' + functions_++);
  function.parent = usb.instance_id;
  function.hardware_ids = std::vector<std::u16string>{hardwareId, model};
  EXPECT_TRUE(winplat::AddDeviceNode(function));
  return function.instance_id;
}

std::u16string DeviceTreeTest::AddPrinterDevice(const std::u16string& instanceId,
                                                const std::vector<std::u16string>* hardwareIds) {
  winplat::DeviceNode node;
  node.instance_id = instanceId;
  if (hardwareIds) node.hardware_ids = *hardwareIds;
  EXPECT_TRUE(winplat::AddDeviceNode(node));
  return instanceId;
}

}  // namespace uitest
