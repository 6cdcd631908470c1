// One registry call: holds the process's registry lock, the store (opened on first use and dropped when
// the process switches machines) and a transaction that commits only when the call succeeds.
#pragma once
#include <functional>
#include <mutex>
#include <string_view>

#include "registry/store.h"

namespace winplat::registry {

enum class Mode { kRead, kWrite };

// Guards the store and the key handles of this process.
std::recursive_mutex& registry_lock();

class Session {
 public:
  // `base` is the key the call starts from; HKEY_CURRENT_USER gets its account's hive made first.
  explicit Session(Mode mode, HKEY base = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Store& store() { return *store_; }
  void commit();

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  Store* store_ = nullptr;
  bool open_ = false;
};

}  // namespace winplat::registry
