// Device instance handles (DEVINST) of this process: each instance id seen gets a number of its own for
// the life of the process, the tree's root 1.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace winplat::devices {

DWORD instance_handle(std::u16string_view instance_id);
// The id of a handle given out; nullopt for any other value.
std::optional<std::u16string> instance_id(DWORD handle);

}  // namespace winplat::devices
