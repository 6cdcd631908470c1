// Profile files on the machine: which host file a name means, their encoding (UTF-16LE with a BOM,
// else the ANSI code page), and reads and read-modify-writes under a lock that every process of the
// machine honours.
#pragma once
#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "profile/profile_document.h"

namespace winplat::profile {

// A name without a path is in the Windows directory; nullopt for a path off this machine's drive.
std::optional<std::filesystem::path> host_file(std::u16string_view name);

struct LoadedProfile {
  ProfileDocument doc;
  bool exists = false;
};
LoadedProfile read_profile(const std::filesystem::path& file);

// Applies edit under an exclusive lock and writes the file back in its encoding (a new file in ANSI).
// ERROR_SUCCESS or the Windows error of the failed file operation.
DWORD update_profile(const std::filesystem::path& file, const std::function<void(ProfileDocument&)>& edit);

}  // namespace winplat::profile
