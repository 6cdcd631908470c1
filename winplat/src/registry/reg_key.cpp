#include "registry/reg_key.h"

namespace winplat::registry {
namespace {

// A NUL-terminated copy for the registry calls.
std::u16string z(std::u16string_view s) { return std::u16string(s); }

}  // namespace

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    if (key_) RegCloseKey(key_);
    key_ = other.key_;
    other.key_ = nullptr;
  }
  return *this;
}

RegKey::~RegKey() {
  if (key_) RegCloseKey(key_);
}

LSTATUS RegKey::open(HKEY parent, std::u16string_view path, RegKey& out, REGSAM access) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(parent, z(path).c_str(), 0, access, &key);
  if (rc == ERROR_SUCCESS) out = RegKey(key);
  return rc;
}

LSTATUS RegKey::create(HKEY parent, std::u16string_view path, RegKey& out, REGSAM access) {
  HKEY key = nullptr;
  LSTATUS rc = RegCreateKeyExW(parent, z(path).c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) out = RegKey(key);
  return rc;
}

std::optional<RegKey> RegKey::open(HKEY parent, std::u16string_view path, REGSAM access) {
  RegKey key;
  if (open(parent, path, key, access) != ERROR_SUCCESS) return std::nullopt;
  return key;
}

std::optional<RegKey> RegKey::create(HKEY parent, std::u16string_view path) {
  RegKey key;
  if (create(parent, path, key) != ERROR_SUCCESS) return std::nullopt;
  return key;
}

std::optional<RegKey::Value> RegKey::value(std::u16string_view name) const {
  std::u16string n = z(name);
  Value v;
  DWORD size = 0;
  if (RegQueryValueExW(key_, n.c_str(), nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  for (;;) {
    v.data.resize(size);
    LSTATUS rc = RegQueryValueExW(key_, n.c_str(), nullptr, &v.type, v.data.data(), &size);
    if (rc == ERROR_SUCCESS) break;
    if (rc != ERROR_MORE_DATA) return std::nullopt;
  }
  v.data.resize(size);
  return v;
}

namespace {

// The stored UTF-16 units; an odd last byte is no unit.
std::u16string units_of(const std::vector<uint8_t>& data) {
  std::u16string s(data.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
  return s;
}

}  // namespace

std::optional<std::u16string> RegKey::find_text(std::u16string_view name) const {
  auto v = value(name);
  if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
  std::u16string s = units_of(v->data);
  if (auto end = s.find(u'\0'); end != std::u16string::npos) s.resize(end);
  return s;
}

std::u16string RegKey::text(std::u16string_view name, std::u16string_view fallback) const {
  auto s = find_text(name);
  return s ? std::move(*s) : std::u16string(fallback);
}

std::optional<DWORD> RegKey::find_dword(std::u16string_view name) const {
  auto v = value(name);
  if (!v || v->type != REG_DWORD || v->data.size() != 4) return std::nullopt;
  return DWORD(v->data[0]) | DWORD(v->data[1]) << 8 | DWORD(v->data[2]) << 16 | DWORD(v->data[3]) << 24;
}

DWORD RegKey::dword(std::u16string_view name, DWORD fallback) const { return find_dword(name).value_or(fallback); }

std::vector<std::u16string> RegKey::multi_text(std::u16string_view name, EmptyString empty) const {
  auto v = value(name);
  if (!v || v->type != REG_MULTI_SZ) return {};
  return split_multi_sz(units_of(v->data), empty);
}

LSTATUS RegKey::set(std::u16string_view name, DWORD type, const void* data, size_t size) const {
  return RegSetValueExW(key_, z(name).c_str(), 0, type, static_cast<const BYTE*>(data), DWORD(size));
}

LSTATUS RegKey::set_text(std::u16string_view name, std::u16string_view text) const {
  std::u16string s = z(text);
  return set(name, REG_SZ, s.c_str(), (s.size() + 1) * sizeof(char16_t));
}

LSTATUS RegKey::set_dword(std::u16string_view name, DWORD value) const {
  return set(name, REG_DWORD, &value, sizeof value);
}

LSTATUS RegKey::set_multi_text(std::u16string_view name, const std::vector<std::u16string>& items) const {
  std::u16string all = join_multi_sz(items);
  return set(name, REG_MULTI_SZ, all.data(), all.size() * sizeof(char16_t));
}

LSTATUS RegKey::remove_value(std::u16string_view name) const { return RegDeleteValueW(key_, z(name).c_str()); }

std::vector<std::u16string> RegKey::subkeys() const {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    WCHAR name[260];  // service names run to 256 characters
    DWORD len = 260;
    if (RegEnumKeyExW(key_, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, len);
  }
  return names;
}

std::vector<std::u16string> RegKey::value_names() const {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    std::u16string name(16384, u'\0');  // the longest value name
    DWORD len = DWORD(name.size());
    if (RegEnumValueW(key_, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    name.resize(len);
    names.push_back(std::move(name));
  }
  return names;
}

LSTATUS RegKey::remove_tree(std::u16string_view path) const {
  return RegDeleteTreeW(key_, z(path).c_str());  // with a subkey name, the key itself goes too
}

}  // namespace winplat::registry
