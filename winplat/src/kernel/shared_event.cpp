// Named events: the signalled state in the shared record. PulseEvent releases the waiters of this
// process only; a waiter in another process sees a pulse only if it looks within the pulse (Windows
// documents PulseEvent as unreliable for the same reason).
#include "kernel/object_security.h"
#include "kernel/shared_object.h"
#include "kernel/shared_objects.h"

namespace winplat::kernel::shared {
namespace {

class SharedEvent final : public SharedObject {
 public:
  using SharedObject::SharedObject;
  const char* type_name() const override { return "Event"; }
  bool is_signalled(DWORD) const override { return __atomic_load_n(&record().signalled, __ATOMIC_ACQUIRE) != 0; }

  Acquire acquire(DWORD) override {
    RegionLock lock(region());
    ObjectRecord& r = record();
    if (!r.signalled) return Acquire::kLost;
    if (!r.manual_reset) r.signalled = 0;
    return Acquire::kTaken;
  }

  void undo_acquire(DWORD) override {
    if (record().manual_reset) return;
    store(1);
    publish();
  }

  DWORD signal_as(DWORD, DispatcherLock& lock) override {
    set(lock);
    return ERROR_SUCCESS;
  }

  void set(DispatcherLock& lock) {
    store(1);
    publish();
    satisfy_waiters(lock);
  }
  void reset() { store(0); }
  void pulse(DispatcherLock& lock) {
    store(1);
    satisfy_waiters(lock);
    store(0);
  }

 private:
  void store(uint32_t value) {
    RegionLock lock(region());
    record().signalled = value;
  }
};

}  // namespace

std::shared_ptr<SharedObject> make_event(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation) {
  return std::make_shared<SharedEvent>(std::move(map), slot, generation);
}

std::optional<DWORD> event_action(HANDLE h, EventAction action) {
  auto event = handle_as<SharedEvent>(h);
  if (!event) return std::nullopt;
  if (!object_security::handle_allows(h, EVENT_MODIFY_STATE)) return ERROR_ACCESS_DENIED;
  auto lock = lock_dispatcher();
  switch (action) {
    case EventAction::kSet:
      event->set(lock);
      break;
    case EventAction::kReset:
      event->reset();
      break;
    case EventAction::kPulse:
      event->pulse(lock);
      break;
  }
  return ERROR_SUCCESS;
}

}  // namespace winplat::kernel::shared
