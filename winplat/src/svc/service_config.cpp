#include "svc/service_config.h"

#include <algorithm>

#include "base/utf16.h"
#include "registry/reg_key.h"

namespace winplat::svc {
namespace {

using registry::RegKey;

constexpr const char16_t* kServices = u"SYSTEM\\CurrentControlSet\\Services";

std::u16string path_of(std::u16string_view name) { return std::u16string(kServices) + u"\\" + std::u16string(name); }

// The service's key; the open call's result.
LSTATUS open_key(std::u16string_view name, REGSAM access, RegKey& key) {
  return RegKey::open(HKEY_LOCAL_MACHINE, path_of(name), key, access);
}

LSTATUS open_services(REGSAM access, RegKey& key) { return RegKey::open(HKEY_LOCAL_MACHINE, kServices, key, access); }

}  // namespace

std::vector<std::u16string> service_names() {
  std::vector<std::u16string> names;
  RegKey root;
  if (open_services(KEY_READ, root) != ERROR_SUCCESS) return names;
  for (auto& name : root.subkeys()) {
    RegKey key;
    if (open_key(name, KEY_READ, key) == ERROR_SUCCESS && key.find_dword(u"Type")) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return compare_nocase(a, b) < 0; });
  return names;
}

std::optional<Config> read_config(std::u16string_view name) {
  auto names = service_names();
  auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return equal_nocase(n, name); });
  if (it == names.end()) return std::nullopt;
  RegKey k;
  if (open_key(*it, KEY_READ, k) != ERROR_SUCCESS) return std::nullopt;
  Config c;
  c.name = *it;
  c.type = k.dword(u"Type", 0);
  c.start = k.dword(u"Start", SERVICE_DEMAND_START);
  c.error_control = k.dword(u"ErrorControl", SERVICE_ERROR_NORMAL);
  c.image_path = k.text(u"ImagePath");
  c.display_name = k.text(u"DisplayName", c.name);
  c.object_name = k.text(u"ObjectName", u"LocalSystem");
  c.description = k.find_text(u"Description");
  c.dependencies = k.multi_text(u"DependOnService");
  c.privileges = k.multi_text(u"RequiredPrivileges");
  c.sid_type = k.dword(u"ServiceSidType", SERVICE_SID_TYPE_NONE);
  c.delayed_auto_start = k.dword(u"DelayedAutostart", 0);
  c.marked_for_delete = k.dword(u"DeleteFlag", 0) != 0;
  return c;
}

LSTATUS write_config(const Config& c) {
  RegKey k;
  LSTATUS s = RegKey::create(HKEY_LOCAL_MACHINE, path_of(c.name), k);
  if (s != ERROR_SUCCESS) return s;
  if ((s = k.set_dword(u"ErrorControl", c.error_control))) return s;
  if ((s = k.set(u"ImagePath", REG_EXPAND_SZ, c.image_path.c_str(), (c.image_path.size() + 1) * sizeof(char16_t))))
    return s;
  if ((s = k.set_text(u"DisplayName", c.display_name))) return s;
  if ((s = k.set_text(u"ObjectName", c.object_name))) return s;
  if (!c.dependencies.empty() && (s = k.set_multi_text(u"DependOnService", c.dependencies))) return s;
  if ((s = k.set_dword(u"Start", c.start))) return s;
  return k.set_dword(u"Type", c.type);  // last: a key without Type is no service yet
}

LSTATUS set_dword(const std::u16string& name, LPCWSTR value, DWORD data) {
  RegKey k;
  LSTATUS s = open_key(name, KEY_SET_VALUE, k);
  return s ? s : k.set_dword(value, data);
}

LSTATUS set_text(const std::u16string& name, LPCWSTR value, std::u16string_view text) {
  RegKey k;
  LSTATUS s = open_key(name, KEY_SET_VALUE, k);
  return s ? s : k.set_text(value, text);
}

LSTATUS set_list(const std::u16string& name, LPCWSTR value, const std::vector<std::u16string>& items) {
  RegKey k;
  LSTATUS s = open_key(name, KEY_SET_VALUE, k);
  return s ? s : k.set_multi_text(value, items);
}

LSTATUS delete_value(const std::u16string& name, LPCWSTR value) {
  RegKey k;
  if (LSTATUS s = open_key(name, KEY_SET_VALUE, k)) return s;
  LSTATUS s = k.remove_value(value);
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

LSTATUS remove_config(const std::u16string& name) {
  RegKey root;
  if (LSTATUS s = open_services(KEY_ALL_ACCESS, root)) return s;
  LSTATUS s = root.remove_tree(name);
  if (s != ERROR_SUCCESS) return s;
  s = RegDeleteKeyW(root.get(), name.c_str());  // when the tree call left the key itself
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

}  // namespace winplat::svc
