// A machine whose device tree the test fills: USB printers plugged in with their serial numbers, other
// printer-class devices beside them.
#pragma once
#include <windows.h>
#include <winplat/devices_control.h>

#include <string>
#include <vector>

#include "driver/common/model.h"
#include "driver/common/tests/model_suite.h"
#include "testkit/machine_test.h"

#ifndef MODEL_SUITE
#endif

namespace uitest {

// The USB printer function's first hardware id of this model and of the other one.
inline constexpr const char16_t* kOwnHardwareId =
    kModelA ? u"USBPRINT\\HALVERNORBELL_PRO_VT91C6" : u"USBPRINT\\HALVERNORBELL_PRO_VT3D2A";
inline constexpr const char16_t* kOtherHardwareId =
    kModelA ? u"USBPRINT\\HALVERNORBELL_PRO_VT3D2A" : u"USBPRINT\\HALVERNORBELL_PRO_VT91C6";

class DeviceTreeTest : public testkit::MachineTest {
 protected:
  // A USB device "USB\VID_0000&PID_3100\<serial>" with a printer function below it whose first
  // hardware id is `hardwareId`; returns the function's instance id.
  std::u16string PlugUsbPrinter(const std::u16string& serial, const std::u16string& hardwareId = kOwnHardwareId);
  // A printer-class device at the root with the given hardware ids (none: no such property).
  std::u16string AddPrinterDevice(const std::u16string& instanceId, const std::vector<std::u16string>* hardwareIds);

 private:
  int functions_ = 0;
};

}  // namespace uitest
