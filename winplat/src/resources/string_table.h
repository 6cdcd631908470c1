// Strings of RT_STRING resources: bundle (id / 16 + 1) holds 16 counted UTF-16 strings.
#pragma once
#include <windows.h>

#include <optional>
#include <string_view>

namespace winplat::resources {

// The string in the module's memory (not NUL-terminated); nullopt when its bundle is missing (last
// error ERROR_RESOURCE_*_NOT_FOUND) or the slot is empty.
std::optional<std::u16string_view> find_string(HMODULE module, UINT id);

}  // namespace winplat::resources
