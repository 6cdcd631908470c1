// Where LoadLibrary finds a library: a virtual system library first (like Windows' known DLLs), then a
// module of that name already loaded, then the folders of the search order.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "modules/module_table.h"

namespace winplat::modules {

struct Found {
  const VirtualModule* virt = nullptr;  // a virtual system library
  Module* loaded = nullptr;             // a module already in the process
  std::filesystem::path host;           // else the file to map
  std::u16string path;                  // and its Windows path
};

// The file name Windows looks for: ".dll" appended to a name without extension; a trailing dot means
// "no extension" and is dropped.
std::u16string library_file_name(std::u16string_view name);
bool has_directory(std::u16string_view name);

// ERROR_SUCCESS with `out` filled, or ERROR_MOD_NOT_FOUND. `flags` are LoadLibraryExW's; data-file
// loads do not reuse a loaded module.
DWORD find_library(std::u16string_view name, DWORD flags, bool as_data, Found& out);

}  // namespace winplat::modules
