// The service manager as tests see it: waiting for a service's state, and taking a service away again.
#pragma once

#include <windows.h>
#include <winsvc.h>

#include <string>

namespace testkit {

// True once the service reports `state`, polled for at most `ms`.
bool await_service_state(SC_HANDLE service, DWORD state, DWORD ms);

// Stops the named service (expecting it stopped within `ms`) and deletes it; nothing when it is not there.
void stop_and_delete_service(const WCHAR* name, DWORD ms);

// Creates the named own-process service running `command` and starts it, expecting it running within
// `ms`; `created` tells whether the service now exists (for the clean-up).
void create_and_start_service(const WCHAR* name, const WCHAR* display, const std::u16string& command, DWORD ms,
                              bool* created);

}  // namespace testkit
