// Process and primary-thread handles.
#include "kernel/process_objects.h"

#include <unistd.h>

#include "kernel/process_children.h"

namespace winplat::kernel::processes {
namespace {

// A process that died without a word (killed from outside winplat) ends as if terminated with 1.
constexpr DWORD kUnrecordedExit = 1;

}  // namespace

ProcessObject::ProcessObject(std::shared_ptr<shared::RegionMap> map, const ProcessKey& process, DWORD access)
    : map_(std::move(map)), process_(process), access_(access) {}

bool ProcessObject::ended() const {
  if (has_code_.load()) return true;
  if (auto reaped = child_reaped(process_)) return *reaped;
  return !alive(process_);
}

DWORD ProcessObject::exit_code() const {
  if (has_code_.load()) return code_.load();
  if (!ended()) return STILL_ACTIVE;
  auto info = find(*map_, process_);
  DWORD code = info && info->has_exit_code ? info->exit_code : kUnrecordedExit;
  code_.store(code);
  has_code_.store(true);
  return code;
}

PrimaryThread::PrimaryThread(std::shared_ptr<ProcessObject> process, bool suspended) : process_(std::move(process)) {
  id = process_->pid() * 4;  // the main thread's id: its host id is the pid (see thread_state.h)
  started = !suspended;
  suspend_count = suspended ? 1 : 0;
}

void PrimaryThread::resumed(DispatcherLock&) {
  open_gate(process_->key());
  started = true;
}

std::shared_ptr<ProcessObject> make_process_object(std::shared_ptr<shared::RegionMap> map, const ProcessKey& process,
                                                   DWORD access) {
  auto object = std::make_shared<ProcessObject>(map, process, access);
  shared::watch(*map, object);
  return object;
}

std::shared_ptr<ProcessObject> resolve_process(HANDLE h) {
  if (h == pseudo_current_process())
    return std::make_shared<ProcessObject>(shared::region_map(), self_key(), PROCESS_ALL_ACCESS);
  return handle_as<ProcessObject>(h);
}

}  // namespace winplat::kernel::processes
