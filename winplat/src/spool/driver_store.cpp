#include "spool/driver_store.h"

#include <algorithm>

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "registry/session.h"

namespace winplat::spool {

using registry::RegKey;

std::optional<DriverRecord> load_driver(const Environment& env, std::u16string_view name) {
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
  registry::ReadBatch batch;  // the record's values in one read of the registry file
  auto key = RegKey::open(HKEY_LOCAL_MACHINE, drivers_key(env) + u"\\" + std::u16string(name));
  if (!key) return std::nullopt;
  DriverRecord r;
  r.env = env;
  r.name = key->text(u"Name", name);
  r.driver = key->text(u"Driver");
  r.config_file = key->text(u"Configuration File");
  r.data_file = key->text(u"Data File");
  r.help_file = key->text(u"Help File");
  r.dependent_files = key->multi_text(u"Dependent Files");
  r.monitor = key->text(u"Monitor");
  r.datatype = key->text(u"Datatype");
  r.version = key->dword(u"Version", kDriverVersion);
  return r;
}

LSTATUS save_driver(const DriverRecord& r) {
  RegKey key;
  if (LSTATUS rc = RegKey::create(HKEY_LOCAL_MACHINE, drivers_key(r.env) + u"\\" + r.name, key); rc != ERROR_SUCCESS)
    return rc;
  key.set_text(u"Name", r.name);
  key.set_text(u"Driver", r.driver);
  key.set_text(u"Configuration File", r.config_file);
  key.set_text(u"Data File", r.data_file);
  key.set_text(u"Help File", r.help_file);
  key.set_multi_text(u"Dependent Files", r.dependent_files);
  key.set_text(u"Monitor", r.monitor);
  key.set_text(u"Datatype", r.datatype);
  return key.set_dword(u"Version", r.version);
}

LSTATUS remove_driver(const Environment& env, std::u16string_view name) {
  RegKey drivers;
  if (LSTATUS rc = RegKey::open(HKEY_LOCAL_MACHINE, drivers_key(env), drivers, KEY_ALL_ACCESS); rc != ERROR_SUCCESS)
    return rc;
  return drivers.remove_tree(name);
}

std::vector<DriverRecord> drivers_of(const Environment& env) {
  std::vector<DriverRecord> out;
  auto drivers = RegKey::open(HKEY_LOCAL_MACHINE, drivers_key(env));
  if (!drivers) return out;
  for (auto& name : drivers->subkeys())
    if (auto rec = load_driver(env, name)) out.push_back(std::move(*rec));
  return out;
}

std::u16string driver_file_path(const Environment& env, std::u16string_view file) {
  if (file.empty()) return {};
  return driver_files_directory(env) + u"\\" + std::u16string(file);
}

std::vector<std::u16string> driver_files(const DriverRecord& r) {
  std::vector<std::u16string> files;
  auto add = [&](const std::u16string& f) {
    if (f.empty()) return;
    bool seen = std::any_of(files.begin(), files.end(), [&](const auto& g) { return equal_nocase(f, g); });
    if (!seen) files.push_back(f);
  };
  for (const auto* f : {&r.driver, &r.config_file, &r.data_file, &r.help_file}) add(*f);
  for (const auto& f : r.dependent_files) add(f);
  return files;
}

}  // namespace winplat::spool
