// The per-process directory of named objects.
#include "kernel/object_names.h"

#include <winplat/control.h>
#include <winplat/kernel_control.h>

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "base/machine.h"

namespace winplat::kernel::names {
namespace {

struct Directory {
  std::mutex lock;
  std::unordered_map<std::u16string, std::weak_ptr<KernelObject>> entries;
};

Directory& directory() {
  static auto* d = new Directory;
  return *d;
}

// Named objects belong to the machine: another machine root starts with an empty directory.
void forget_all() {
  auto& d = directory();
  std::lock_guard guard(d.lock);
  d.entries.clear();
}
const bool g_reset_registered = (OnMachineSwitch(&forget_all), true);

void prune(Directory& d) {
  for (auto it = d.entries.begin(); it != d.entries.end();)
    it = it->second.expired() ? d.entries.erase(it) : std::next(it);
}

std::u16string session_namespace() {
  DWORD session = machine::identity().session;
  if (session == 0) return u"Global\\";
  std::string digits = std::to_string(session);
  return u"Session\\" + std::u16string(digits.begin(), digits.end()) + u"\\";
}

}  // namespace

DWORD directory_key(LPCWSTR name, std::u16string& key) {
  key.clear();
  if (!name || !*name) return ERROR_SUCCESS;
  std::u16string_view rest(name);
  if (rest.size() > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  std::u16string space;
  if (rest.starts_with(u"Global\\")) {
    space = u"Global\\";
    rest.remove_prefix(7);
  } else {
    if (rest.starts_with(u"Local\\")) rest.remove_prefix(6);
    space = session_namespace();
  }
  if (rest.find(u'\\') != std::u16string_view::npos) return ERROR_PATH_NOT_FOUND;
  key = space + std::u16string(rest);
  return ERROR_SUCCESS;
}

Found create_or_open(const std::u16string& key, const std::function<std::shared_ptr<KernelObject>()>& make) {
  auto& d = directory();
  std::lock_guard guard(d.lock);
  auto& entry = d.entries[key];
  if (auto existing = entry.lock()) return {existing, true};
  auto created = make();
  entry = created;
  if (d.entries.size() % 64 == 0) prune(d);
  return {created, false};
}

std::shared_ptr<KernelObject> open(const std::u16string& key) {
  auto& d = directory();
  std::lock_guard guard(d.lock);
  auto it = d.entries.find(key);
  return it == d.entries.end() ? nullptr : it->second.lock();
}

size_t count() {
  auto& d = directory();
  std::lock_guard guard(d.lock);
  size_t live = 0;
  for (const auto& [key, object] : d.entries) live += !object.expired();
  return live;
}

}  // namespace winplat::kernel::names

namespace winplat {
size_t NamedObjectCount() { return kernel::names::count(); }
}  // namespace winplat
