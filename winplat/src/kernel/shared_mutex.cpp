// Named mutexes: the owner (process and thread) and the recursion count in the shared record. An owner
// whose process has died reads as abandoned to every waiter of the machine; an owner thread that ends
// in this process abandons its mutexes at once.
#include <algorithm>
#include <unordered_map>

#include "kernel/process_table.h"
#include "kernel/shared_object.h"
#include "kernel/shared_objects.h"
#include "kernel/thread_state.h"

namespace winplat::kernel::shared {
namespace {

class SharedMutex;
// The named mutexes each thread of this process owns; guarded by the dispatcher lock. Strong
// references: an owned mutex lives until it is released or abandoned, even without a handle.
std::unordered_map<DWORD, std::vector<std::shared_ptr<SharedMutex>>>& owned() {
  static auto* map = new std::unordered_map<DWORD, std::vector<std::shared_ptr<SharedMutex>>>;
  return *map;
}

class SharedMutex final : public SharedObject, public std::enable_shared_from_this<SharedMutex> {
 public:
  using SharedObject::SharedObject;
  const char* type_name() const override { return "Mutex"; }

  bool is_signalled(DWORD tid) const override {
    ProcessKey owner;
    uint32_t owner_tid = 0;
    {
      RegionLock lock(region());
      owner = record().owner;
      owner_tid = record().owner_tid;
    }
    if (owner_tid == 0) return true;
    if (owner == processes::self_key()) return owner_tid == tid;
    return !processes::alive(owner);
  }

  Acquire acquire(DWORD tid) override {
    RegionLock lock(region());
    ObjectRecord& r = record();
    ProcessKey me = processes::self_key();
    if (r.owner_tid == tid && r.owner == me) {
      ++r.recursion;
      return Acquire::kTaken;
    }
    bool dead_owner = r.owner_tid != 0 && !(r.owner == me) && !processes::alive(r.owner);
    if (r.owner_tid != 0 && !dead_owner) return Acquire::kLost;
    bool abandoned = r.abandoned || dead_owner;
    undo_abandoned_ = abandoned;
    r.owner = me;
    r.owner_tid = tid;
    r.recursion = 1;
    r.abandoned = 0;
    owned()[tid].push_back(shared_from_this());
    return abandoned ? Acquire::kAbandoned : Acquire::kTaken;
  }

  void undo_acquire(DWORD tid) override {
    {
      RegionLock lock(region());
      ObjectRecord& r = record();
      if (r.recursion > 1) {
        --r.recursion;
        return;
      }
      clear_owner(r);
      r.abandoned = undo_abandoned_;
    }
    disown(tid);
    publish();
  }

  DWORD signal_as(DWORD tid, DispatcherLock& lock) override { return release(tid, lock); }

  DWORD release(DWORD tid, DispatcherLock& lock) {
    {
      RegionLock region_lock(region());
      ObjectRecord& r = record();
      if (r.owner_tid != tid || !(r.owner == processes::self_key()) || r.recursion == 0) return ERROR_NOT_OWNER;
      if (--r.recursion > 0) return ERROR_SUCCESS;
      clear_owner(r);
    }
    disown(tid);
    publish();
    satisfy_waiters(lock);
    return ERROR_SUCCESS;
  }

  // The owner thread ended; the owned list has already let go of this mutex.
  void abandon(DWORD tid, DispatcherLock& lock) {
    {
      RegionLock region_lock(region());
      ObjectRecord& r = record();
      if (r.owner_tid != tid || !(r.owner == processes::self_key())) return;
      clear_owner(r);
      r.abandoned = 1;
    }
    publish();
    satisfy_waiters(lock);
  }

 private:
  static void clear_owner(ObjectRecord& r) {
    r.owner = {};
    r.owner_tid = 0;
    r.recursion = 0;
  }

  void disown(DWORD tid) {
    auto it = owned().find(tid);
    if (it == owned().end()) return;
    auto& list = it->second;
    auto self = std::find_if(list.begin(), list.end(), [this](const auto& m) { return m.get() == this; });
    if (self != list.end()) list.erase(self);
    if (list.empty()) owned().erase(it);
  }

  bool undo_abandoned_ = false;  // guarded by the dispatcher lock
};

}  // namespace

std::shared_ptr<SharedObject> make_mutex(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation) {
  return std::make_shared<SharedMutex>(std::move(map), slot, generation);
}

void note_initial_owner(const std::shared_ptr<SharedObject>& mutex, DWORD tid) {
  auto lock = lock_dispatcher();
  owned()[tid].push_back(std::static_pointer_cast<SharedMutex>(mutex));
}

std::optional<DWORD> release_mutex(HANDLE h) {
  auto mutex = handle_as<SharedMutex>(h);
  if (!mutex) return std::nullopt;
  DWORD tid = current_thread_id();
  auto lock = lock_dispatcher();
  return mutex->release(tid, lock);
}

void abandon_mutexes_of(DWORD tid) {
  std::vector<std::shared_ptr<SharedMutex>> held;  // let go of after the lock
  auto lock = lock_dispatcher();
  auto it = owned().find(tid);
  if (it == owned().end()) return;
  held = std::move(it->second);
  owned().erase(it);
  for (const auto& mutex : held) mutex->abandon(tid, lock);
}

}  // namespace winplat::kernel::shared
