// The broker at work: its pipe and its TCP port served until the stop event is set.
#pragma once
#include <windows.h>

namespace broker {

// The broker pipe's path.
inline constexpr WCHAR kBrokerPipePath[] = u"\\\\.\\pipe\\ZpsOuServiceORBELLSPipe";

// Opens the pipe and the TCP port; false (with the system's last error) when the pipe cannot be
// served. `started` is called once both listen. Returns when `stop` is set and both are closed.
bool RunBroker(HANDLE stop, void (*started)(void* context), void* context);

}  // namespace broker
