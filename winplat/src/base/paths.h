// Windows paths of the simulated machine and their host files. Drive C: is <root>/drive_c; names match
// without case and keep the case they were created with. Nothing resolves outside drive_c.
#pragma once
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace winplat::paths {

// The absolute, normalised Windows form of `path` ("C:\Dir\file"), with the process's current
// directory for relative paths; "\\?\" prefixes and forward slashes accepted. nullopt for paths that
// are not on drive C: of this machine (other drives, UNC shares, device names).
WINPLAT_EXPORT std::optional<std::u16string> full_path(std::u16string_view path);

// The host file for a Windows path: each existing component found without case, the rest kept as
// given. nullopt as for full_path.
WINPLAT_EXPORT std::optional<std::filesystem::path> to_host(std::u16string_view path);

// The Windows form of a host path inside drive_c ("C:\..."), or nullopt for a path outside it.
WINPLAT_EXPORT std::optional<std::u16string> to_windows(const std::filesystem::path& host);

// The process's current directory (Windows form); starts as "C:\Windows\System32" like a service's.
WINPLAT_EXPORT std::u16string current_directory();
WINPLAT_EXPORT bool set_current_directory(std::u16string_view path);

}  // namespace winplat::paths
