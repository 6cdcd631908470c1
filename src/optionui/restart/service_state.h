// The state of the service ZpsOuService as the service manager reports it.
#pragma once
#include <windows.h>

// The current state (SERVICE_STOPPED ... SERVICE_PAUSED), or 0 when it cannot be read.
DWORD ReadServiceState();
// The string that names a state: 1 to 7 their own, any other value "unknown".
UINT ServiceStateStringId(DWORD state);
