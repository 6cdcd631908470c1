// The watcher: one hidden thread per process that sleeps on the machine's change word and, when another
// process announces a change, has the dispatcher look again at every local object whose state lives in
// the region. Waiters are woken within microseconds of a SetEvent or ReleaseMutex elsewhere; what no
// process announces (a death) is caught by the waiters' own poll.
#include <algorithm>
#include <thread>

#include "kernel/shared_memory.h"

namespace winplat::kernel::shared {
namespace {

constexpr std::chrono::milliseconds kIdleWait{1000};

// Under locals_lock, so that the watcher's passing reference never keeps an object alive for a
// CreateEvent of the same name that runs meanwhile: a closed object ends before the lock is let go.
void notify_watched(RegionMap& map) {
  std::lock_guard guard(map.locals_lock);
  auto& list = map.watched;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
  for (const auto& w : list)
    if (auto object = w.lock()) notify_changed(*object);
}

[[noreturn]] void watcher_main() {
  for (;;) {
    auto map = region_map_if_mapped();
    if (!map) {
      std::this_thread::sleep_for(kIdleWait);
      continue;
    }
    Region& region = map->region();
    uint32_t seen = __atomic_load_n(&region.changes, __ATOMIC_ACQUIRE);
    notify_watched(*map);
    wait_for_change(region, seen, kIdleWait);
  }
}

}  // namespace

void start_watcher() {
  static std::once_flag once;
  std::call_once(once, [] { std::thread(watcher_main).detach(); });
}

void watch(RegionMap& map, std::weak_ptr<Waitable> object) {
  {
    std::lock_guard guard(map.locals_lock);
    map.watched.push_back(std::move(object));
  }
  start_watcher();
}

}  // namespace winplat::kernel::shared
