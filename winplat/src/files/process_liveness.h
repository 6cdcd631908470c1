// Whether a process that wrote an entry into a machine table still runs: the pid alone could have been
// reused, so the process's start time goes with it.
#pragma once
#include <cstdint>

namespace winplat::files {

struct ProcessStamp {
  int pid = 0;
  uint64_t start = 0;  // start time in clock ticks since host boot
  bool operator==(const ProcessStamp&) const = default;
};

ProcessStamp current_process_stamp();
// A process that has ended (or is a zombie waiting to be reaped) is not alive.
bool process_alive(const ProcessStamp& p);

}  // namespace winplat::files
