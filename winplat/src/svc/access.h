// Who may do what with the service manager: every account may connect, enumerate and query; only
// administrators may create, delete, configure, start and stop, as the default security of the
// manager and of new services grants it.
#pragma once
#include <windows.h>

namespace winplat::svc {

// The rights a new handle gets for `desired` (generic rights mapped, MAXIMUM_ALLOWED granting what the
// account may); ERROR_ACCESS_DENIED when something asked for is not allowed.
DWORD grant_manager_rights(DWORD desired, DWORD& granted);
DWORD grant_service_rights(DWORD desired, DWORD& granted);

}  // namespace winplat::svc
