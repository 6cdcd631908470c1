// Named semaphores: the count and its maximum in the shared record.
#include "kernel/object_security.h"
#include "kernel/shared_object.h"
#include "kernel/shared_objects.h"

namespace winplat::kernel::shared {
namespace {

class SharedSemaphore final : public SharedObject {
 public:
  using SharedObject::SharedObject;
  const char* type_name() const override { return "Semaphore"; }
  bool is_signalled(DWORD) const override { return __atomic_load_n(&record().count, __ATOMIC_ACQUIRE) > 0; }

  Acquire acquire(DWORD) override {
    RegionLock lock(region());
    ObjectRecord& r = record();
    if (r.count <= 0) return Acquire::kLost;
    --r.count;
    return Acquire::kTaken;
  }

  void undo_acquire(DWORD) override {
    {
      RegionLock lock(region());
      ++record().count;
    }
    publish();
  }

  DWORD signal_as(DWORD, DispatcherLock& lock) override { return release(1, nullptr, lock); }

  DWORD release(LONG n, LONG* previous, DispatcherLock& lock) {
    {
      RegionLock region_lock(region());
      ObjectRecord& r = record();
      if (n > r.maximum - r.count) return ERROR_TOO_MANY_POSTS;
      if (previous) *previous = r.count;
      r.count += n;
    }
    publish();
    satisfy_waiters(lock);
    return ERROR_SUCCESS;
  }
};

}  // namespace

std::shared_ptr<SharedObject> make_semaphore(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation) {
  return std::make_shared<SharedSemaphore>(std::move(map), slot, generation);
}

std::optional<DWORD> release_semaphore(HANDLE h, LONG count, LONG* previous) {
  auto semaphore = handle_as<SharedSemaphore>(h);
  if (!semaphore) return std::nullopt;
  if (!object_security::handle_allows(h, SEMAPHORE_MODIFY_STATE)) return ERROR_ACCESS_DENIED;
  if (count <= 0) return ERROR_INVALID_PARAMETER;
  auto lock = lock_dispatcher();
  return semaphore->release(count, previous, lock);
}

}  // namespace winplat::kernel::shared
