// The setup classes the machine's devices belong to: name and class GUID.
#pragma once
#include <guiddef.h>

#include <optional>
#include <string_view>

namespace winplat::devices {

// The class GUID of a class name (without case); nullopt for a name of no class.
std::optional<GUID> class_guid(std::u16string_view class_name);

}  // namespace winplat::devices
