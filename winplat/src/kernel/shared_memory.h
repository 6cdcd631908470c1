// The machine's shared kernel region as this process sees it: the mapping of <root>/run/kernel.<layout>.shm, its
// lock, the change word, and the local objects that mirror its records.
//
// Lock order: RegionMap::locals_lock, then the dispatcher lock, then the region lock. Nothing that holds
// the region lock takes another lock; nothing that holds the dispatcher lock takes locals_lock (the
// watcher wakes waiters with locals_lock held).
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kernel/shared_layout.h"
#include "kernel/waitable.h"

namespace winplat::kernel::shared {

// How often a blocked waiter looks at outside state by itself: what no process announces (an owner
// that was killed, a process that died) is seen within this time.
constexpr std::chrono::milliseconds kPollInterval{10};

class RegionMap {
 public:
  // Maps the region file, creating and initialising it when this is the machine's first process.
  explicit RegionMap(const std::filesystem::path& file);
  ~RegionMap();
  RegionMap(const RegionMap&) = delete;
  RegionMap& operator=(const RegionMap&) = delete;

  Region& region() const { return *region_; }

  struct Named {
    uint32_t generation = 0;
    std::weak_ptr<Waitable> object;
  };
  // Guarded by locals_lock: this process's object for each named slot (one per object, as every handle
  // of a process to one named object refers to the same object), and every local waitable whose state
  // lives in the region (woken by the watcher when another process announces a change).
  std::mutex locals_lock;
  std::unordered_map<uint32_t, Named> named;
  std::vector<std::weak_ptr<Waitable>> watched;
  bool self_registered = false;  // this process has its record in the process table

 private:
  Region* region_ = nullptr;
};

// The region of the machine in use, mapped on first use (this process then registers in its process
// table). Throws std::system_error when the file cannot be mapped.
std::shared_ptr<RegionMap> region_map();
// The region of the machine in use if this process has mapped it already.
std::shared_ptr<RegionMap> region_map_if_mapped();

class RegionLock {
 public:
  explicit RegionLock(Region& region);
  ~RegionLock();
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;

 private:
  Region& region_;
};

// Announces a change to every process of the machine (bumps the change word and wakes its watchers).
void publish_change(Region& region);

// Adds a local waitable with state in the region to the watcher's list (starting the watcher).
void watch(RegionMap& map, std::weak_ptr<Waitable> object);
// Starts this process's watcher thread once (for objects added to RegionMap::watched directly).
void start_watcher();

// Waits while the change word still reads `seen`, up to `timeout`; wakes spuriously.
void wait_for_change(Region& region, uint32_t seen, std::chrono::milliseconds timeout);
// Wakes this process's watcher without announcing anything (it re-reads which machine is in use).
void wake_watchers(Region& region);

}  // namespace winplat::kernel::shared
