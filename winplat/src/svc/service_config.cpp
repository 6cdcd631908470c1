#include "svc/service_config.h"

#include <algorithm>

#include "base/utf16.h"
#include "registry/machine_key.h"

namespace winplat::svc {
namespace {

using registry::MachineKey;

constexpr const char16_t* kServices = u"SYSTEM\\CurrentControlSet\\Services";

std::u16string path_of(std::u16string_view name) { return std::u16string(kServices) + u"\\" + std::u16string(name); }

std::optional<DWORD> read_dword(HKEY key, LPCWSTR value) {
  DWORD data = 0, size = sizeof data;
  if (RegGetValueW(key, nullptr, value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS) return std::nullopt;
  return data;
}

// REG_SZ, REG_EXPAND_SZ (unexpanded) or REG_MULTI_SZ, without the final terminator(s).
std::optional<std::u16string> read_raw(HKEY key, LPCWSTR value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return std::nullopt;
  std::u16string text(size / sizeof(char16_t) + 2, u'\0');
  if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) != ERROR_SUCCESS)
    return std::nullopt;
  text.resize(size / sizeof(char16_t));
  text.append(2, u'\0');  // a stored value may lack its terminators
  return text;
}

std::optional<std::u16string> read_text(HKEY key, LPCWSTR value) {
  auto raw = read_raw(key, value);
  if (!raw) return std::nullopt;
  return std::u16string(raw->c_str());
}

std::vector<std::u16string> read_list(HKEY key, LPCWSTR value) {
  auto raw = read_raw(key, value);
  return raw ? split_multi(raw->c_str()) : std::vector<std::u16string>{};
}

LSTATUS set_value(const std::u16string& name, LPCWSTR value, DWORD type, const void* data, size_t size) {
  MachineKey key(path_of(name), KEY_SET_VALUE);
  if (key.status() != ERROR_SUCCESS) return key.status();
  return RegSetValueExW(key.get(), value, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
}

}  // namespace

std::vector<std::u16string> split_multi(const WCHAR* list) {
  std::vector<std::u16string> out;
  if (!list) return out;
  for (const WCHAR* p = list; *p; p += wview(p).size() + 1) out.emplace_back(wview(p));
  return out;
}

std::u16string join_multi(const std::vector<std::u16string>& items) {
  std::u16string out;
  for (const auto& item : items) {
    out += item;
    out.push_back(u'\0');
  }
  out.push_back(u'\0');
  return out;
}

std::vector<std::u16string> service_names() {
  std::vector<std::u16string> names;
  MachineKey root(kServices, KEY_READ);
  if (root.status() != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[260];
    DWORD length = 260;
    if (RegEnumKeyExW(root.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    MachineKey key(path_of(std::u16string_view(name, length)), KEY_READ);
    if (key.status() == ERROR_SUCCESS && read_dword(key.get(), u"Type")) names.emplace_back(name, length);
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return compare_nocase(a, b) < 0; });
  return names;
}

std::optional<Config> read_config(std::u16string_view name) {
  auto names = service_names();
  auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return equal_nocase(n, name); });
  if (it == names.end()) return std::nullopt;
  MachineKey key(path_of(*it), KEY_READ);
  if (key.status() != ERROR_SUCCESS) return std::nullopt;
  HKEY k = key.get();
  Config c;
  c.name = *it;
  c.type = read_dword(k, u"Type").value_or(0);
  c.start = read_dword(k, u"Start").value_or(SERVICE_DEMAND_START);
  c.error_control = read_dword(k, u"ErrorControl").value_or(SERVICE_ERROR_NORMAL);
  c.image_path = read_text(k, u"ImagePath").value_or(u"");
  c.display_name = read_text(k, u"DisplayName").value_or(c.name);
  c.object_name = read_text(k, u"ObjectName").value_or(u"LocalSystem");
  c.description = read_text(k, u"Description");
  c.dependencies = read_list(k, u"DependOnService");
  c.privileges = read_list(k, u"RequiredPrivileges");
  c.sid_type = read_dword(k, u"ServiceSidType").value_or(SERVICE_SID_TYPE_NONE);
  c.delayed_auto_start = read_dword(k, u"DelayedAutostart").value_or(0);
  c.marked_for_delete = read_dword(k, u"DeleteFlag").value_or(0) != 0;
  return c;
}

LSTATUS write_config(const Config& c) {
  LSTATUS s = MachineKey(path_of(c.name), KEY_ALL_ACCESS, true).status();
  if (s != ERROR_SUCCESS) return s;
  if ((s = set_dword(c.name, u"ErrorControl", c.error_control))) return s;
  if ((s = set_value(c.name, u"ImagePath", REG_EXPAND_SZ, c.image_path.c_str(),
                     (c.image_path.size() + 1) * sizeof(char16_t))))
    return s;
  if ((s = set_text(c.name, u"DisplayName", c.display_name))) return s;
  if ((s = set_text(c.name, u"ObjectName", c.object_name))) return s;
  if (!c.dependencies.empty() && (s = set_list(c.name, u"DependOnService", c.dependencies))) return s;
  if ((s = set_dword(c.name, u"Start", c.start))) return s;
  return set_dword(c.name, u"Type", c.type);  // last: a key without Type is no service yet
}

LSTATUS set_dword(const std::u16string& name, LPCWSTR value, DWORD data) {
  return set_value(name, value, REG_DWORD, &data, sizeof data);
}

LSTATUS set_text(const std::u16string& name, LPCWSTR value, std::u16string_view text) {
  std::u16string data(text);
  return set_value(name, value, REG_SZ, data.c_str(), (data.size() + 1) * sizeof(char16_t));
}

LSTATUS set_list(const std::u16string& name, LPCWSTR value, const std::vector<std::u16string>& items) {
  auto data = join_multi(items);
  return set_value(name, value, REG_MULTI_SZ, data.data(), data.size() * sizeof(char16_t));
}

LSTATUS delete_value(const std::u16string& name, LPCWSTR value) {
  MachineKey key(path_of(name), KEY_SET_VALUE);
  if (key.status() != ERROR_SUCCESS) return key.status();
  LSTATUS s = RegDeleteValueW(key.get(), value);
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

LSTATUS remove_config(const std::u16string& name) {
  MachineKey root(kServices, KEY_ALL_ACCESS);
  if (root.status() != ERROR_SUCCESS) return root.status();
  LSTATUS s = RegDeleteTreeW(root.get(), name.c_str());
  if (s != ERROR_SUCCESS) return s;
  s = RegDeleteKeyW(root.get(), name.c_str());  // when the tree call left the key itself
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

}  // namespace winplat::svc
