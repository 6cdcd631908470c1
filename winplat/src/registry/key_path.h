// Sub-key paths below an open key: finding, opening and creating them.
#pragma once
#include "registry/hives.h"

namespace winplat::registry {

// The components of a sub-key path; NULL and "" give none. ERROR_BAD_PATHNAME when it begins with a
// backslash (paths are relative to the key); a trailing backslash is ignored.
std::vector<std::u16string> split_subkey(const WCHAR* subkey);

// The key at `parts` below base (rights not granted yet), or nullopt when a component is missing.
std::optional<OpenKey> find_key(Store& store, const OpenKey& base, const std::vector<std::u16string>& parts);
// Opens an existing key: ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED.
OpenKey open_key(Store& store, const OpenKey& base, const std::vector<std::u16string>& parts, REGSAM desired);

struct CreateRequest {
  std::u16string_view cls;
  bool is_volatile = false;
  REGSAM desired = 0;
};
// Opens the key, creating every missing component; `created` tells which happened.
OpenKey create_key(Store& store, const OpenKey& base, const std::vector<std::u16string>& parts,
                   const CreateRequest& request, bool& created);

}  // namespace winplat::registry
