// The printer as the machine's device tree sees it while a USB port is plugged in: the USB device with
// its serial number, and below it the printer function with the model's hardware id.
#pragma once
#include <string>

#include "printer/printer_model.h"

namespace sim::program {

// Adds both nodes; false when the tree cannot be written.
bool PlugUsbDevice(Model model, const std::string& port, const std::string& serial);
// Removes the USB device and the function below it.
void UnplugUsbDevice(Model model, const std::string& serial);

}  // namespace sim::program
