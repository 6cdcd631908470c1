// Handles of opened keys: a table of their own, in the registry keys' range of handle values, per process.
#pragma once
#include "registry/hives.h"

namespace winplat::registry {

HKEY insert_handle(OpenKey key);
// The key behind h for this call (predefined or opened): ERROR_INVALID_HANDLE for an unknown handle,
// ERROR_KEY_DELETED when the key was deleted since it was opened.
OpenKey lookup_handle(Store& store, HKEY h);
bool remove_handle(HKEY h);
size_t handle_total();
void clear_handles();

}  // namespace winplat::registry
