// Per-thread records, thread ids and the end of a thread.
#include "kernel/thread_state.h"

#include <unistd.h>

#include <unordered_map>

namespace winplat::kernel {
namespace {

// Threads that have a ThreadObject, by id (for OpenThread); guarded by the dispatcher lock.
std::unordered_map<DWORD, std::weak_ptr<ThreadObject>>& registry() {
  static auto* threads = new std::unordered_map<DWORD, std::weak_ptr<ThreadObject>>;
  return *threads;
}

void end_record(ThreadRecord& record, DWORD exit_code) {
  if (record.ended) return;
  record.ended = true;
  fls_thread_end(record);
  abandon_mutexes_of(record.id);
  std::shared_ptr<ThreadObject> object = record.object;
  if (!object) return;
  auto lock = lock_dispatcher();
  object->finish(exit_code, lock);
  auto it = registry().find(record.id);
  if (it != registry().end() && it->second.lock() == object) registry().erase(it);
}

}  // namespace

void ThreadObject::finish(DWORD code, DispatcherLock& lock) {
  ended = true;
  exit_code = code;
  satisfy_waiters(lock);
  gate.notify_all();
}

// Host thread ids are unique on the host, so these are unique among the machine's processes too.
ThreadRecord::ThreadRecord() : id(static_cast<DWORD>(gettid()) * 4) {}

// Threads winplat did not start end here, when their thread_local storage goes.
ThreadRecord::~ThreadRecord() { end_record(*this, exit_code); }

ThreadRecord& current_thread() {
  thread_local ThreadRecord record;
  return record;
}

DWORD current_thread_id() {
  thread_local DWORD id = current_thread().id;
  return id;
}

std::shared_ptr<ThreadObject> current_thread_object() {
  ThreadRecord& record = current_thread();
  if (!record.object) {
    auto object = std::make_shared<ThreadObject>();
    auto lock = lock_dispatcher();
    object->id = record.id;
    object->started = true;
    registry()[record.id] = object;
    record.object = std::move(object);
  }
  return record.object;
}

void adopt_thread_object(std::shared_ptr<ThreadObject> object) {
  ThreadRecord& record = current_thread();
  record.started_by_winplat = true;
  record.object = object;
  auto lock = lock_dispatcher();
  object->id = record.id;
  registry()[record.id] = object;
  object->gate.notify_all();
}

std::shared_ptr<ThreadObject> find_thread(DWORD id) {
  auto lock = lock_dispatcher();
  auto it = registry().find(id);
  return it == registry().end() ? nullptr : it->second.lock();
}

std::shared_ptr<ThreadObject> resolve_thread(HANDLE h) {
  if (h == pseudo_current_thread()) return current_thread_object();
  return handle_as<ThreadObject>(h);
}

void end_current_thread(DWORD exit_code) { end_record(current_thread(), exit_code); }

}  // namespace winplat::kernel
