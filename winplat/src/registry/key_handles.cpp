#include "registry/key_handles.h"

#include <unordered_map>

#include "base/handle_family.h"
#include "registry/session.h"

namespace winplat::registry {
namespace {

struct Table {
  std::unordered_map<uintptr_t, OpenKey> keys;
};

Table& table() {
  static auto* t = new Table;
  return *t;
}

}  // namespace

HKEY insert_handle(OpenKey key) {
  std::lock_guard guard(registry_lock());
  uintptr_t value = next_handle_value(HandleFamily::kRegistryKey);
  while (table().keys.count(value)) value = next_handle_value(HandleFamily::kRegistryKey);
  table().keys.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

OpenKey lookup_handle(Store& store, HKEY h) {
  if (is_predefined(h)) return open_predefined(store, h);
  OpenKey key;
  {
    std::lock_guard guard(registry_lock());
    auto it = table().keys.find(reinterpret_cast<uintptr_t>(h));
    if (it == table().keys.end()) fail(ERROR_INVALID_HANDLE);
    key = it->second;
  }
  if (!store.exists(key.id)) fail(ERROR_KEY_DELETED);
  return key;
}

bool remove_handle(HKEY h) {
  std::lock_guard guard(registry_lock());
  return table().keys.erase(reinterpret_cast<uintptr_t>(h)) != 0;
}

size_t handle_total() {
  std::lock_guard guard(registry_lock());
  return table().keys.size();
}

void clear_handles() {
  std::lock_guard guard(registry_lock());
  table().keys.clear();
}

}  // namespace winplat::registry
