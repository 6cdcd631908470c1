// The directory of named kernel objects. Object names are compared with case, as Windows does.
// "Global\" names live in the machine-wide namespace; "Local\" and unprefixed names in the caller's
// session namespace, which for session 0 (services) is the global one. An entry lives as long as the
// object has a handle.
//
// Today the directory is per process; the module that shares named objects between the machine's
// processes replaces this file's implementation (keys and results stay the same) with one under the
// machine's run/ folder.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "base/handles.h"

namespace winplat::kernel::names {

// Checks lpName and gives its directory key: ERROR_SUCCESS and an empty key for an unnamed object
// (NULL or ""), ERROR_FILENAME_EXCED_RANGE beyond MAX_PATH characters, ERROR_PATH_NOT_FOUND for a
// backslash that is not a namespace prefix.
DWORD directory_key(LPCWSTR name, std::u16string& key);

struct Found {
  std::shared_ptr<KernelObject> object;
  bool existed = false;
};
// The live object under key, or the one `make` creates, registered under key.
Found create_or_open(const std::u16string& key, const std::function<std::shared_ptr<KernelObject>()>& make);
// The live object under key, or nullptr.
std::shared_ptr<KernelObject> open(const std::u16string& key);
// Live entries.
size_t count();

}  // namespace winplat::kernel::names
