#include "files/device_openers.h"

#include <mutex>
#include <string>
#include <vector>

#include "base/utf16.h"

namespace winplat::files {
namespace {

struct Registration {
  std::u16string prefix;  // folded to upper case
  DeviceOpener opener;
};

struct Registry {
  std::mutex lock;
  std::vector<Registration> openers;
};

Registry& registry() {
  static auto* r = new Registry;  // filled by static initialisers of other files
  return *r;
}

std::u16string normalise(std::u16string_view name) {
  std::u16string s = fold_upper(name);
  for (auto& c : s)
    if (c == u'/') c = u'\\';
  return s;
}

}  // namespace

bool register_device_opener(std::u16string_view prefix, DeviceOpener opener) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  r.openers.push_back({normalise(prefix), opener});
  return true;
}

DeviceOpener find_device_opener(std::u16string_view name) {
  std::u16string folded = normalise(name);
  auto& r = registry();
  std::lock_guard guard(r.lock);
  const Registration* best = nullptr;
  for (const auto& reg : r.openers)
    if (folded.starts_with(reg.prefix) && (!best || reg.prefix.size() > best->prefix.size())) best = &reg;
  return best ? best->opener : nullptr;
}

}  // namespace winplat::files
