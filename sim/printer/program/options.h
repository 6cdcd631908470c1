// The command line of orbell-printer.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "printer/printer_service.h"

namespace sim::program {

struct Options {
  ServiceOptions service;
  std::vector<std::string> devices;  // USB port names served under run/devices
  std::optional<int> tcpPort;        // 0: any free port
  std::string address = "127.0.0.1";
  std::string ready;                 // file written once every channel listens
  std::string faults;                // fault script file
  std::string control;               // file of actions, one a line, run as lines are added
  std::string machine;
  int printMs = 100;                 // simulated milliseconds for the receive buffer to print out
};

inline constexpr const char* kUsage =
    "usage: orbell-printer --model A|B [--device USB001]... [--tcp PORT] [--address ADDR]\n"
    "                      [--output DIR] [--faults FILE] [--control FILE] [--ready FILE]\n"
    "                      [--received FILE] [--buffer BYTES] [--reset-polls N] [--run-reads N] [--print-ms MS] [--machine DIR]\n"
    "                      [--receive-while-stopped 0|1]\n";

// false with `error` naming the argument it cannot use.
bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error);

}  // namespace sim::program
