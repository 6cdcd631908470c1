// A registry key where a platform module keeps its own state (the spooler, services, pending renames,
// firewall ports), closed on scope exit, with typed reads and writes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/multi_sz.h"

namespace winplat::registry {

class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : key_(key) {}
  RegKey(RegKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey();

  // Opens (or creates) `path` below `parent`; the error code of the registry call on failure.
  static LSTATUS open(HKEY parent, std::u16string_view path, RegKey& out, REGSAM access = KEY_READ);
  static LSTATUS create(HKEY parent, std::u16string_view path, RegKey& out, REGSAM access = KEY_ALL_ACCESS);
  static std::optional<RegKey> open(HKEY parent, std::u16string_view path, REGSAM access = KEY_READ);
  static std::optional<RegKey> create(HKEY parent, std::u16string_view path);

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

  // Raw value: type and bytes; nullopt when missing.
  struct Value {
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
  };
  std::optional<Value> value(std::u16string_view name) const;
  // REG_SZ / REG_EXPAND_SZ (unexpanded) text up to its first NUL; nullopt when missing or of another type.
  std::optional<std::u16string> find_text(std::u16string_view name) const;
  std::u16string text(std::u16string_view name, std::u16string_view fallback = {}) const;
  // A REG_DWORD of four bytes.
  std::optional<DWORD> find_dword(std::u16string_view name) const;
  DWORD dword(std::u16string_view name, DWORD fallback = 0) const;
  // The strings of a REG_MULTI_SZ; none when missing or of another type.
  std::vector<std::u16string> multi_text(std::u16string_view name, EmptyString empty = EmptyString::kEndsList) const;

  LSTATUS set(std::u16string_view name, DWORD type, const void* data, size_t size) const;
  LSTATUS set_text(std::u16string_view name, std::u16string_view text) const;
  LSTATUS set_dword(std::u16string_view name, DWORD value) const;
  LSTATUS set_multi_text(std::u16string_view name, const std::vector<std::u16string>& items) const;
  LSTATUS remove_value(std::u16string_view name) const;

  std::vector<std::u16string> subkeys() const;
  std::vector<std::u16string> value_names() const;
  // Deletes `path` below this key with everything under it.
  LSTATUS remove_tree(std::u16string_view path) const;

 private:
  HKEY key_ = nullptr;
};

}  // namespace winplat::registry
