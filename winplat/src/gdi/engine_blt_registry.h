// Live engine objects found by the address of the public record a driver is handed: a driver passes
// back only the record, the engine's state behind it stays with the engine.
#pragma once
#include <map>
#include <mutex>

namespace winplat::engine {

template <class Record, class State>
class LiveRegistry {
 public:
  void add(const Record* r, State* s) {
    std::lock_guard g(lock_);
    live_[r] = s;
  }
  void remove(const Record* r) {
    std::lock_guard g(lock_);
    live_.erase(r);
  }
  State* find(const Record* r) {
    if (!r) return nullptr;
    std::lock_guard g(lock_);
    auto it = live_.find(r);
    return it == live_.end() ? nullptr : it->second;
  }

 private:
  std::mutex lock_;
  std::map<const Record*, State*> live_;
};

}  // namespace winplat::engine
