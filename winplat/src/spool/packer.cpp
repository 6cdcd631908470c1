#include "spool/packer.h"

#include <cstring>

#include "base/multi_sz.h"

namespace winplat::spool {

BYTE* Packer::reserve(size_t size, size_t align) {
  pos_ = (pos_ + align - 1) / align * align;
  BYTE* at = base_ ? base_ + pos_ : nullptr;
  pos_ += size;
  return at;
}

BYTE* Packer::bytes(const void* data, size_t size, size_t align) {
  BYTE* at = reserve(size, align);
  if (at && size) std::memcpy(at, data, size);
  return at;
}

LPWSTR Packer::text(std::u16string_view s) {
  BYTE* at = reserve((s.size() + 1) * sizeof(WCHAR), alignof(WCHAR));
  if (!at) return nullptr;
  std::memcpy(at, s.data(), s.size() * sizeof(WCHAR));
  std::memset(at + s.size() * sizeof(WCHAR), 0, sizeof(WCHAR));
  return reinterpret_cast<LPWSTR>(at);
}

LPWSTR Packer::multi_text(const std::vector<std::u16string>& items) {
  if (items.empty()) return nullptr;
  std::u16string all = join_multi_sz(items);
  all.pop_back();
  return text(all);  // text() adds the terminating empty string
}

LPDEVMODEW Packer::devmode(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  BYTE* at = reserve(bytes.size(), sizeof(void*));
  if (!at) return nullptr;
  std::memcpy(at, bytes.data(), bytes.size());
  return reinterpret_cast<LPDEVMODEW>(at);
}

}  // namespace winplat::spool
