// The engine's own DDI records (BRUSHOBJ, XLATEOBJ, PATHOBJ, STROBJ, FONTOBJ) mapped back to the state
// behind them: a driver passes back only the record, and one the engine did not make is refused instead
// of being read past its end.
#pragma once
#include <mutex>
#include <unordered_map>

namespace winplat::engine {

template <class Record, class Owner>
class LiveRecords {
 public:
  void add(const Record* r, Owner* o) {
    std::lock_guard g(lock_);
    live_[r] = o;
  }
  void remove(const Record* r) {
    std::lock_guard g(lock_);
    live_.erase(r);
  }
  Owner* find(const Record* r) {
    if (!r) return nullptr;
    std::lock_guard g(lock_);
    auto it = live_.find(r);
    return it == live_.end() ? nullptr : it->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<const Record*, Owner*> live_;
};

}  // namespace winplat::engine
