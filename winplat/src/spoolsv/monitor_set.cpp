/*
 * Keeps the loaded monitors in a map under one lock, keyed by folded name, and hands out plain
 * pointers that the map still owns. Those pointers hold only until unload, so callers must be
 * finished with them by then.
 */
#include "spoolsv/monitor_set.h"

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/spool_names.h"

namespace winplat::spoolsv {
namespace {

// Folds only a to z, so "UsbMon" and "USBMON" share one entry while other letters stay as they
// are.
std::u16string key_of(std::u16string_view name) {
  std::u16string k(name);
  for (auto& c : k)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return k;
}

std::vector<std::u16string> registered_monitors() {
  std::vector<std::u16string> out;
  auto monitors = registry::RegKey::open(HKEY_LOCAL_MACHINE, spool::kMonitorsKey);
  if (!monitors) return out;
  for (auto& name : monitors->subkeys()) {
    auto key = registry::RegKey::open(monitors->get(), name);
    if (key && key->find_text(u"Driver")) out.push_back(std::move(name));
  }
  return out;
}

}  // namespace

void MonitorSet::load_registered() {
  for (const auto& name : registered_monitors()) {
    DWORD error = 0;
    find(name, error);
  }
}

// The caller must hold the lock, which also covers the load, so two threads cannot load the same
// monitor twice. A failed load stores nothing.
MonitorLibrary* MonitorSet::find_locked(std::u16string_view name, DWORD& error) {
  auto key = key_of(name);
  if (auto it = loaded_.find(key); it != loaded_.end()) return it->second.get();
  auto m = MonitorLibrary::load(name, error);
  if (!m) return nullptr;
  return loaded_.emplace(key, std::move(m)).first->second.get();
}

MonitorLibrary* MonitorSet::find(std::u16string_view name, DWORD& error) {
  std::lock_guard guard(lock_);
  return find_locked(name, error);
}

MonitorLibrary* MonitorSet::owner_of(std::u16string_view port) {
  for (auto* m : all())
    if (!m->is_language_monitor() && m->has_port(port)) return m;
  return nullptr;
}

std::vector<MonitorLibrary*> MonitorSet::all() {
  std::lock_guard guard(lock_);
  std::vector<MonitorLibrary*> out;
  for (auto& [key, m] : loaded_) out.push_back(m.get());
  return out;
}

void MonitorSet::unload() {
  // Declared outside the locked block, so the monitors' Shutdown calls run after the lock is
  // released.
  std::map<std::u16string, std::unique_ptr<MonitorLibrary>> gone;
  {
    std::lock_guard guard(lock_);
    gone.swap(loaded_);
  }
}

}  // namespace winplat::spoolsv
