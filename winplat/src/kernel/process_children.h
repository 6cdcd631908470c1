// The processes this process started: a thread per child waits for it to end, records its exit status
// in the process table (unless the child or its killer recorded a code first) and announces the end, so
// a child's handle is signalled only once its exit code can be read. A child started suspended waits at
// its gate until ResumeThread writes to it.
#pragma once
#include <memory>
#include <optional>

#include "kernel/process_table.h"

namespace winplat::kernel::processes {

// Takes over the child: its reaper starts; gate_fd (or -1) is the write end of its start gate.
void adopt_child(std::shared_ptr<shared::RegionMap> map, const ProcessKey& child, int gate_fd);
// nullopt when `process` is no child of this process; else whether it has ended and been reaped.
std::optional<bool> child_reaped(const ProcessKey& process);
// Lets a suspended child run; false when it has no closed gate any more.
bool open_gate(const ProcessKey& child);

}  // namespace winplat::kernel::processes
