// Names of kernel objects and their namespaces. Object names are compared with case, as Windows does.
// "Global\" names live in the machine-wide namespace; "Local\" and unprefixed names in the caller's
// session namespace, which for session 0 (services) is the global one; "Session\<n>\" names the
// namespace of session n. The objects themselves are the machine's (shared_objects.h).
#pragma once
#include <windows.h>

#include <string>

namespace winplat::kernel::names {

// Checks lpName and gives its directory key ("Global\X" or "Session\<n>\X"): ERROR_SUCCESS and an
// empty key for an unnamed object (NULL or ""), ERROR_FILENAME_EXCED_RANGE beyond MAX_PATH characters,
// ERROR_PATH_NOT_FOUND for a backslash that is not a namespace prefix.
DWORD directory_key(LPCWSTR name, std::u16string& key);

}  // namespace winplat::kernel::names
