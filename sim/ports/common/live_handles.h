// The handles a monitor gave out and has not taken back: a handle the spooler hands in is checked here
// before it is used, and a call in progress keeps its object alive when another thread closes the handle.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "common/monitor_edge.h"

namespace sim::ports {

class LiveHandles {
 public:
  template <class T>
  HANDLE Add(std::shared_ptr<T> object) {
    std::lock_guard g(lock_);
    HANDLE handle = object.get();
    live_[handle] = std::move(object);
    return handle;
  }
  // The object, or a PortFailure with ERROR_INVALID_HANDLE.
  template <class T>
  std::shared_ptr<T> Get(HANDLE handle) {
    std::lock_guard g(lock_);
    auto it = live_.find(handle);
    if (it == live_.end()) throw PortFailure{ERROR_INVALID_HANDLE};
    return std::static_pointer_cast<T>(it->second);
  }
  // Takes the handle back: the object goes once no call uses it. A PortFailure with ERROR_INVALID_HANDLE
  // for a handle that is not live.
  void Remove(HANDLE handle) {
    std::shared_ptr<void> last;
    std::lock_guard g(lock_);
    auto it = live_.find(handle);
    if (it == live_.end()) throw PortFailure{ERROR_INVALID_HANDLE};
    last = std::move(it->second);
    live_.erase(it);
  }

 private:
  std::mutex lock_;
  std::map<const void*, std::shared_ptr<void>> live_;
};

}  // namespace sim::ports
