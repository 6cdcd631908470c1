#include "devices/device_instances.h"

#include <mutex>
#include <vector>

#include "base/utf16.h"
#include "devices/device_store.h"

namespace winplat::devices {
namespace {

struct Instances {
  std::mutex lock;
  std::vector<std::u16string> ids{std::u16string(kRootId)};  // handle = index + 1
};

Instances& instances() {
  static Instances* table = new Instances;  // used until the process ends
  return *table;
}

}  // namespace

DWORD instance_handle(std::u16string_view id) {
  Instances& t = instances();
  std::lock_guard guard(t.lock);
  for (size_t i = 0; i < t.ids.size(); ++i)
    if (equal_nocase(t.ids[i], id)) return static_cast<DWORD>(i + 1);
  t.ids.emplace_back(id);
  return static_cast<DWORD>(t.ids.size());
}

std::optional<std::u16string> instance_id(DWORD handle) {
  Instances& t = instances();
  std::lock_guard guard(t.lock);
  if (handle == 0 || handle > t.ids.size()) return std::nullopt;
  return t.ids[handle - 1];
}

}  // namespace winplat::devices
