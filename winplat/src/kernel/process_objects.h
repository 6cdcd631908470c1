// Handles to processes and to a started process's primary thread. Each handle has an object of its own
// with the access it was opened with; the state is the machine's (the process table, the host process).
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>

#include "kernel/process_table.h"
#include "kernel/thread_state.h"

namespace winplat::kernel::processes {

class ProcessObject final : public Waitable {
 public:
  ProcessObject(std::shared_ptr<shared::RegionMap> map, const ProcessKey& process, DWORD access);
  const char* type_name() const override { return "Process"; }
  bool is_signalled(DWORD) const override { return ended(); }
  std::optional<std::chrono::milliseconds> poll_interval() const override { return shared::kPollInterval; }

  // The process has ended (a child of this process: and its exit status is recorded).
  bool ended() const;
  // STILL_ACTIVE while it runs, then its exit code.
  DWORD exit_code() const;
  bool allows(DWORD rights) const { return (access_ & rights) != 0; }
  const ProcessKey& key() const { return process_; }
  DWORD pid() const { return static_cast<DWORD>(process_.pid); }
  shared::RegionMap& map() const { return *map_; }
  const std::shared_ptr<shared::RegionMap>& map_ref() const { return map_; }

 private:
  std::shared_ptr<shared::RegionMap> map_;
  ProcessKey process_;
  DWORD access_;
  mutable std::atomic<bool> has_code_{false};  // the code is kept once read: the record may be reused
  mutable std::atomic<DWORD> code_{STILL_ACTIVE};
};

// The primary thread of a process started here: ended with the process; ResumeThread opens the gate
// of a process started with CREATE_SUSPENDED.
class PrimaryThread final : public ThreadObject {
 public:
  PrimaryThread(std::shared_ptr<ProcessObject> process, bool suspended);
  bool is_signalled(DWORD) const override { return process_->ended(); }
  std::optional<std::chrono::milliseconds> poll_interval() const override { return shared::kPollInterval; }
  void resumed(DispatcherLock&) override;
  DWORD current_exit_code() const override { return process_->exit_code(); }

 private:
  std::shared_ptr<ProcessObject> process_;
};

// A new object for a handle to `process`, watched for changes announced by other processes.
std::shared_ptr<ProcessObject> make_process_object(std::shared_ptr<shared::RegionMap> map, const ProcessKey& process,
                                                   DWORD access);
// The process behind a handle or the current-process pseudo handle; nullptr for anything else.
std::shared_ptr<ProcessObject> resolve_process(HANDLE h);

}  // namespace winplat::kernel::processes
