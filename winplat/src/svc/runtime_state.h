// A service's runtime state, shared by every process of the machine: its status as the service last
// reported it, the process serving it, the control exchange with its dispatcher, the start arguments
// and which processes hold handles to it. Kept in <root>/run/svc/<key>.state; read and written only
// under the DatabaseLock.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "kernel/process_table.h"

namespace winplat::svc {

using kernel::processes::ProcessKey;

struct Holder {
  ProcessKey process;
  uint32_t count = 0;
};

struct Runtime {
  SERVICE_STATUS_PROCESS status{};
  ProcessKey process{};      // the service's program; the starter itself until the program runs
  uint32_t connected = 0;    // the program's dispatcher has taken the service
  uint32_t control_seq = 0;  // the last control sent, and the control code
  uint32_t control = 0;
  uint32_t reply_seq = 0;  // the last control the dispatcher answered, and the handler's result
  uint32_t reply_error = 0;
  std::vector<Holder> holders;
  std::vector<std::u16string> args;  // ServiceMain's argv, the service name first

  bool active() const { return status.dwCurrentState != SERVICE_STOPPED; }
  uint32_t handle_count() const;
};

// The state of the service (a stopped one when there is none yet), with holders and a serving process
// that ended dropped: a service whose process died without reporting is stopped.
Runtime load_runtime(const std::string& key);
void store_runtime(const std::string& key, const Runtime& r);
void erase_runtime(const std::string& key);

// The record of a stopped service.
void set_stopped(Runtime& r, DWORD exit_code);

// This process's handles to the service, counted in its state.
void add_holder(Runtime& r);
void drop_holder(Runtime& r);

}  // namespace winplat::svc
