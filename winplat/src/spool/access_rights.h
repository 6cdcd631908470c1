// Rights on printer and server handles, datatypes the print processor accepts.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string_view>

namespace winplat::spool {

// The rights granted for a request (generic rights mapped, 0 = the default), or nullopt when the
// caller's account may not have them (administrators only for administer rights).
std::optional<ACCESS_MASK> grant_access(ACCESS_MASK desired, bool server);
bool caller_is_admin();

// Datatypes of the print processor "winprint" (compared without case).
bool is_known_datatype(std::u16string_view datatype);

}  // namespace winplat::spool
