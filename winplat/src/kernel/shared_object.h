// The local object of one named object: what this process's handles refer to and its waiters register
// on. It holds one reference in the shared record for this process; the record, and with it the name,
// is freed when the last process lets go (or has died).
#pragma once
#include <memory>

#include "kernel/shared_memory.h"
#include "kernel/waitable.h"

namespace winplat::kernel::shared {

class SharedObject : public Waitable {
 public:
  SharedObject(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation);
  ~SharedObject() override;
  std::optional<std::chrono::milliseconds> poll_interval() const override { return kPollInterval; }

 protected:
  Region& region() const { return map_->region(); }
  // Valid while this object lives: its reference keeps the record.
  ObjectRecord& record() const { return map_->region().objects[slot_]; }
  void publish() const { publish_change(map_->region()); }

 private:
  std::shared_ptr<RegionMap> map_;
  uint32_t slot_;
  uint32_t generation_;
};

using Factory = std::shared_ptr<SharedObject> (*)(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation);
std::shared_ptr<SharedObject> make_event(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation);
std::shared_ptr<SharedObject> make_mutex(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation);
std::shared_ptr<SharedObject> make_semaphore(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation);

// A new mutex created owned: the owning thread's list learns of it (takes the dispatcher lock).
void note_initial_owner(const std::shared_ptr<SharedObject>& mutex, DWORD tid);

// References of processes in a record (region lock held). drop_reference and prune free the record
// when no live process holds it any more; they return whether it is still in use.
void add_reference(ObjectRecord& record, const ProcessKey& process);
bool drop_reference(ObjectRecord& record, const ProcessKey& process);
bool prune_dead_references(ObjectRecord& record);

}  // namespace winplat::kernel::shared
