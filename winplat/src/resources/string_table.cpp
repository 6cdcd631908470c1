#include "resources/string_table.h"

#include "resources/resource_lookup.h"

namespace winplat::resources {

std::optional<std::u16string_view> find_string(HMODULE module, UINT id) {
  ResId type{true, 6, {}};  // RT_STRING
  ResId bundle{true, static_cast<WORD>((id >> 4) + 1), {}};
  if (id > 0xFFFF) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  auto hit = find_resource(module, type, bundle, 0);
  if (!hit) return std::nullopt;
  auto data = hit->entry.data;
  size_t pos = 0;
  for (UINT slot = 0;; ++slot) {
    if (pos + 2 > data.size()) break;
    size_t len = rsrc::get16(data.data() + pos);
    pos += 2;
    if (pos + len * 2 > data.size()) break;
    if (slot == (id & 15)) {
      if (len == 0) break;
      return std::u16string_view(reinterpret_cast<const char16_t*>(data.data() + pos), len);
    }
    pos += len * 2;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return std::nullopt;
}

}  // namespace winplat::resources
