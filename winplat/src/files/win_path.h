// Path arguments of the file functions: checked the way Windows checks them and tied to their host file.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace winplat::files {

struct WinPath {
  std::u16string full;         // "C:\Dir\name", normalised
  std::filesystem::path host;  // existing components matched without case
  bool is_root() const { return full.size() <= 3; }
  std::u16string_view leaf() const;        // last component ("" for the root)
  std::u16string parent() const;           // "C:\Dir" ("C:\" for a top-level name)
};

// The checked form of `path`, or the error Windows gives for it: NULL, empty and paths that are not on
// drive C: -> ERROR_PATH_NOT_FOUND; UNC names -> ERROR_BAD_NETPATH; a component holding < > : " | ? * or
// a control character -> ERROR_INVALID_NAME (with `wildcards`, * and ? are allowed in the last one).
DWORD resolve_path(const WCHAR* path, WinPath& out, bool wildcards = false);
DWORD resolve_path(std::u16string_view path, WinPath& out, bool wildcards = false);

// Why a path that does not exist is missing: ERROR_FILE_NOT_FOUND when its folder exists, else
// ERROR_PATH_NOT_FOUND.
DWORD missing_error(const WinPath& p);
// Whether the folder that holds p exists (as a folder).
bool parent_exists(const WinPath& p);

// "\\.\" names belong to devices, not to drive C:.
bool is_device_path(std::u16string_view path);

}  // namespace winplat::files
