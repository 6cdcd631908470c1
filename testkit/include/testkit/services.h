// The service manager as tests see it: waiting for a service's state, and taking a service away again.
#pragma once

#include <windows.h>
#include <winsvc.h>

namespace testkit {

// True once the service reports `state`, polled for at most `ms`.
bool await_service_state(SC_HANDLE service, DWORD state, DWORD ms);

// Stops the named service (expecting it stopped within `ms`) and deletes it; nothing when it is not there.
void stop_and_delete_service(const WCHAR* name, DWORD ms);

}  // namespace testkit
