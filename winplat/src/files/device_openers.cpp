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
  bool any_server;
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

// "\\SERVER\rest" as "\\.\rest"; empty for a name without a server part.
std::u16string as_local_form(const std::u16string& folded) {
  if (!folded.starts_with(u"\\\\")) return {};
  size_t end = folded.find(u'\\', 2);
  if (end == std::u16string::npos || end == 2) return {};
  return u"\\\\.\\" + folded.substr(end + 1);
}

}  // namespace

bool register_device_opener(std::u16string_view prefix, DeviceOpener opener, bool any_server) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  r.openers.push_back({normalise(prefix), opener, any_server});
  return true;
}

DeviceOpener find_device_opener(std::u16string_view name) {
  std::u16string folded = normalise(name);
  std::u16string local = as_local_form(folded);
  auto& r = registry();
  std::lock_guard guard(r.lock);
  const Registration* best = nullptr;
  for (const auto& reg : r.openers) {
    bool matches =
        folded.starts_with(reg.prefix) || (reg.any_server && !local.empty() && local.starts_with(reg.prefix));
    if (matches && (!best || reg.prefix.size() > best->prefix.size())) best = &reg;
  }
  return best ? best->opener : nullptr;
}

}  // namespace winplat::files
