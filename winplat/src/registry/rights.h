// Who may do what: an administrator may write anywhere; another account only below its own HKU\<SID>.
// Rights are granted when a key is opened and checked per handle, as Windows does.
#pragma once
#include "registry/hives.h"

namespace winplat::registry {

bool may_write(const std::vector<std::u16string>& path);
// The rights a new handle to `path` gets for `desired` (generic rights mapped, MAXIMUM_ALLOWED
// granting what the account may); ERROR_ACCESS_DENIED when something asked for is not allowed.
REGSAM grant(const std::vector<std::u16string>& path, REGSAM desired);
// ERROR_ACCESS_DENIED unless the handle holds every right in `rights`.
void require(const OpenKey& key, REGSAM rights);

}  // namespace winplat::registry
