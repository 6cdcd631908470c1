// One registry call: holds the process's registry lock, the store (opened on first use and dropped when
// the process switches machines) and a transaction that commits only when the call succeeds.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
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

// Within its scope, this thread's reading calls share one read transaction (one snapshot, taking the
// file's locks once) instead of one each; a writing call ends that transaction first. For a run of
// reads that belong together, such as one stored record read value by value.
class ReadBatch {
 public:
  ReadBatch();
  ~ReadBatch();
  // The registry file's generation as the batch's reads see it: equal generations, equal contents.
  // Not for a thread that writes in the batch's scope. nullopt when the registry cannot be opened.
  std::optional<Store::Generation> generation();
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace winplat::registry
