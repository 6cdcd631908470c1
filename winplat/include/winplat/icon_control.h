// Icons as tests see them. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace winplat {

// The icon-group directory (RT_GROUP_ICON bytes) a module icon was loaded from: the same bytes as the
// module's resource, so a test can tell which resource a control shows. Empty for a system icon, a
// destroyed icon or a handle that is no icon.
WINPLAT_EXPORT std::vector<uint8_t> IconGroupOf(HICON icon);

}  // namespace winplat
