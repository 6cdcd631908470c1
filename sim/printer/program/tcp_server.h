// The printer's raw TCP port, through the machine's network: job data on every connection, the printer's
// answers sent back on it; a connection opening with kControlMagic carries device-channel frames instead.
#pragma once
#include <string>

#include "printer/printer_service.h"

namespace sim::program {

// Listens at address:port (port 0: a free one; the address is taken on as a device address of this
// process unless it is the loopback) and serves connections on threads of their own. The port listened
// on, or 0 with `error` set.
int ServeTcp(PrinterService& service, const std::string& address, int port, std::string* error);

}  // namespace sim::program
