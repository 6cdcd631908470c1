#include "svc/services.h"

#include <algorithm>

#include "base/utf16.h"
#include "svc/database.h"

namespace winplat::svc {
namespace {

bool gone(const Service& s) {
  return s.config.marked_for_delete && !s.runtime.active() && s.runtime.handle_count() == 0;
}

void remove_remains(const Service& s) {
  if (remove_config(s.config.name) == ERROR_SUCCESS) erase_runtime(s.key);
}

std::optional<Service> assemble(std::optional<Config> config) {
  if (!config) return std::nullopt;
  Service s{std::move(*config), {}, {}};
  s.key = name_key(s.config.name);
  s.runtime = load_runtime(s.key);
  s.runtime.status.dwServiceType = s.config.type;
  if (!gone(s)) return s;
  remove_remains(s);
  return std::nullopt;
}

}  // namespace

std::optional<Service> find_service(std::u16string_view name) { return assemble(read_config(name)); }

void save(Service& s) {
  store_runtime(s.key, s.runtime);
  if (gone(s)) remove_remains(s);
}

std::vector<Service> all_services() {
  std::vector<Service> out;
  for (const auto& name : service_names())
    if (auto s = find_service(name)) out.push_back(std::move(*s));
  return out;
}

std::vector<Service> dependents_of(const std::u16string& name) {
  auto services = all_services();
  std::vector<Service> out;
  std::vector<std::u16string> pending{name};
  while (!pending.empty()) {
    auto target = pending.back();
    pending.pop_back();
    for (const auto& s : services) {
      const auto& deps = s.config.dependencies;
      bool depends = std::any_of(deps.begin(), deps.end(), [&](const auto& d) { return equal_nocase(d, target); });
      bool listed = std::any_of(out.begin(), out.end(), [&](const auto& o) { return o.key == s.key; });
      if (!depends || listed) continue;
      out.push_back(s);
      pending.push_back(s.config.name);
    }
  }
  return out;
}

}  // namespace winplat::svc
