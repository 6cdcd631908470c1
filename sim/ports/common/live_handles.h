// The handles a monitor gave out and has not taken back: a handle the spooler hands in is checked here
// before it is used.
#pragma once
#include <windows.h>

#include <mutex>
#include <set>

#include "common/monitor_edge.h"

namespace sim::ports {

class LiveHandles {
 public:
  template <class T>
  HANDLE Add(T* object) {
    std::lock_guard g(lock_);
    live_.insert(object);
    return object;
  }
  // The object, or a PortFailure with ERROR_INVALID_HANDLE.
  template <class T>
  T* Get(HANDLE handle) {
    std::lock_guard g(lock_);
    if (!handle || !live_.count(handle)) throw PortFailure{ERROR_INVALID_HANDLE};
    return static_cast<T*>(handle);
  }
  // Takes the handle back; the object to delete, or a PortFailure with ERROR_INVALID_HANDLE.
  template <class T>
  T* Remove(HANDLE handle) {
    std::lock_guard g(lock_);
    if (!handle || !live_.erase(handle)) throw PortFailure{ERROR_INVALID_HANDLE};
    return static_cast<T*>(handle);
  }

 private:
  std::mutex lock_;
  std::set<const void*> live_;
};

}  // namespace sim::ports
