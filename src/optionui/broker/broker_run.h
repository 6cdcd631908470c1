// The broker at work: its pipe and its TCP port served until the stop event is set.
#pragma once
#include <windows.h>

namespace broker {

// The broker pipe's path.
inline constexpr WCHAR kBrokerPipePath[] = u"\\\\.\\pipe\\ZpsOuServiceORBELLSPipe";

// Opens the pipe and the TCP port; FALSE (with the system's last error) when the pipe cannot be
// served. `started` is called once both listen. Returns when `stop` is set and both are closed.
BOOL RunBroker(HANDLE stop, void (*started)(void* context), void* context);

}  // namespace broker
