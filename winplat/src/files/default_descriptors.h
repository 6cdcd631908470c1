// The descriptors the machine's folders have without one of their own, as a Windows installation sets
// them up; everything below such a folder inherits from it.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace winplat::files {

// The descriptor string of a folder that has a rule of its own ("C:\", "C:\Windows", ...); nullopt for
// any other path, which inherits from its folder. `full` is a checked path (files/win_path.h).
std::optional<std::u16string> default_sddl(std::u16string_view full);

}  // namespace winplat::files
