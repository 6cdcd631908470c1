// A process-wide table of handle values -> objects, for the platform's handle families (kernel objects,
// printers, device contexts, GDI objects, ...). Each family has a tagged range of its own
// (handle_family.h), so a value of one family is never a value of another; within a family values grow
// and are reused only after the range has wrapped, and then never while still in use.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/handle_family.h"

namespace winplat {

template <class Ptr>  // std::shared_ptr<T> or std::unique_ptr<T>
class HandleMap {
 public:
  explicit HandleMap(HandleFamily family) : family_(family) {}

  uintptr_t insert(Ptr object) {
    std::lock_guard guard(lock_);
    uintptr_t value = next_handle_value(family_);
    while (objects_.count(value)) value = next_handle_value(family_);
    objects_.emplace(value, std::move(object));
    return value;
  }

  // Shared objects come back as a reference of their own; owned ones as a plain pointer.
  auto find(uintptr_t value) {
    std::lock_guard guard(lock_);
    auto it = objects_.find(value);
    if constexpr (std::is_copy_constructible_v<Ptr>) {
      return it == objects_.end() ? Ptr() : it->second;
    } else {
      return it == objects_.end() ? nullptr : it->second.get();
    }
  }

  // Removes the entry and hands its object over (empty when there was none).
  Ptr take(uintptr_t value) {
    std::lock_guard guard(lock_);
    auto it = objects_.find(value);
    if (it == objects_.end()) return Ptr();
    Ptr object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

  // Removes the entry only when keep(object) is false; true when the value was in the table.
  template <class Keep>
  bool erase_unless(uintptr_t value, Keep keep) {
    std::lock_guard guard(lock_);
    auto it = objects_.find(value);
    if (it == objects_.end()) return false;
    if (!keep(it->second)) objects_.erase(it);
    return true;
  }

  // Empties the table, showing each object to `last_look` first.
  template <class F>
  void clear(F last_look) {
    std::lock_guard guard(lock_);
    for (auto& [value, object] : objects_) last_look(object);
    objects_.clear();
  }

  // The shared objects for which pick(object) holds, in handle order.
  template <class Pick>
  std::vector<Ptr> select(Pick pick) {
    std::lock_guard guard(lock_);
    std::vector<Ptr> out;
    for (auto& [value, object] : objects_)
      if (pick(object)) out.push_back(object);
    return out;
  }

  size_t size() {
    std::lock_guard guard(lock_);
    return objects_.size();
  }

 private:
  std::mutex lock_;
  std::map<uintptr_t, Ptr> objects_;
  const HandleFamily family_;
};

}  // namespace winplat
