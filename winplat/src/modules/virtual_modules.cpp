#include <winplat/control.h>

#include <deque>
#include <mutex>

#include "base/utf16.h"
#include "modules/module_table.h"
#include "modules/modules_state.h"
#include "modules/virtual_modules.h"
#include "modules/virtual_registry.h"

namespace winplat::modules {
namespace {

struct Registry {
  std::mutex lock;
  std::deque<VirtualModule> modules;  // deque: records keep their address, which is their HMODULE
};

Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

// machine.ini [modules] Hide: "a.dll,b.dll!Export", for switches that must reach other processes.
bool hidden_in_machine(std::u16string_view module, std::string_view export_name) {
  std::string list = MachineSetting("modules", "Hide");
  size_t i = 0;
  while (i <= list.size()) {
    size_t j = list.find(',', i);
    if (j == std::string::npos) j = list.size();
    std::string item = list.substr(i, j - i);
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    size_t bang = item.find('!');
    std::string mod = item.substr(0, bang);
    std::string exp = bang == std::string::npos ? std::string() : item.substr(bang + 1);
    if (!mod.empty() && equal_nocase(from_utf8(mod), module) && exp == export_name) return true;
    i = j + 1;
  }
  return false;
}

}  // namespace

bool register_virtual_exports(std::u16string_view module, std::initializer_list<VirtualExport> exports) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  VirtualModule* target = nullptr;
  for (auto& m : r.modules)
    if (equal_nocase(m.name, module)) target = &m;
  if (!target) target = &r.modules.emplace_back(VirtualModule{std::u16string(module), {}});
  for (const auto& e : exports) target->exports.push_back({e.name ? e.name : "", e.ordinal, e.address});
  return true;
}

const VirtualModule* find_virtual(std::u16string_view file_name) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  for (const auto& m : r.modules)
    if (equal_nocase(m.name, file_name)) return &m;
  return nullptr;
}

bool virtual_hidden(const VirtualModule& m) {
  {
    std::lock_guard guard(loader_lock());
    if (state().hidden_modules.count(fold_upper(m.name))) return true;
  }
  return hidden_in_machine(m.name, {});
}

bool virtual_export_hidden(const VirtualModule& m, std::string_view export_name) {
  {
    std::lock_guard guard(loader_lock());
    if (state().hidden_exports.count({fold_upper(m.name), std::string(export_name)})) return true;
  }
  return hidden_in_machine(m.name, export_name);
}

namespace {

// Copies the entry under the registry lock; the hidden check then takes the loader lock on its own, so
// the two locks are never held together in this order.
template <class Match>
void* visible_export(const VirtualModule& m, Match match) {
  VirtualExportEntry found;
  {
    std::lock_guard guard(registry().lock);
    for (const auto& e : m.exports)
      if (match(e)) {
        found = e;
        break;
      }
  }
  if (!found.address || (!found.name.empty() && virtual_export_hidden(m, found.name))) return nullptr;
  return found.address;
}

}  // namespace

void* virtual_export_by_name(const VirtualModule& m, std::string_view name) {
  return visible_export(m, [&](const VirtualExportEntry& e) { return !e.name.empty() && e.name == name; });
}

void* virtual_export_by_ordinal(const VirtualModule& m, WORD ordinal) {
  return visible_export(m, [&](const VirtualExportEntry& e) { return e.ordinal == ordinal; });
}

}  // namespace winplat::modules
