// The machine's process table, in the kernel region: which processes belong to the machine, who they
// run as, their image, and the exit code of those that ended. A record whose process died without one
// is stale: lookups by pid ignore it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel/shared_memory.h"

namespace winplat::kernel::processes {

using shared::ProcessKey;

ProcessKey self_key();
// The host process's pid and start time for pid; nullopt when it does not exist.
std::optional<ProcessKey> key_of(DWORD pid);
// Running (a process that ended but was not reaped yet is not).
bool alive(const ProcessKey& process);

struct ProcessInfo {
  ProcessKey process;
  int32_t parent_pid = 0;
  DWORD session = 0;
  std::string user;
  std::u16string image;  // Windows path of the program
  bool has_exit_code = false;
  DWORD exit_code = 0;
};

// This process's record in the table of map (added once; called when a process maps a region).
void register_self(shared::RegionMap& map);
// This process leaves the machine of map.
void unregister_self(shared::RegionMap& map);
// Adds the record of a process this one started (or completes the one it made itself).
void register_process(shared::RegionMap& map, const ProcessInfo& info);

// The record of exactly that process, running or ended.
std::optional<ProcessInfo> find(shared::RegionMap& map, const ProcessKey& process);
// The running process with that pid.
std::optional<ProcessInfo> find_running(shared::RegionMap& map, DWORD pid);
// Running processes of the machine.
std::vector<DWORD> running_pids(shared::RegionMap& map);

// Records the exit code unless one is recorded already (the first word wins: a killer's code over the
// victim's own exit, an exit over the status its parent reaps); announces the change.
void record_exit(shared::RegionMap& map, const ProcessKey& process, DWORD code);

}  // namespace winplat::kernel::processes
