// The device channel of one USB port: a Unix stream socket at <machine root>/run/devices/<port>, one
// thread per connection speaking the frames of device_frame.h.
#pragma once
#include <filesystem>
#include <string>

#include "printer/printer_service.h"

namespace sim::program {

// Listens at `path` (a stale socket there is replaced) and serves connections on threads of their own.
// false with `error` set when the socket cannot be made.
bool ServeDevice(PrinterService& service, const std::filesystem::path& path, std::string* error);

}  // namespace sim::program
