// The broker's connections to servers' private pipes. Between exchanges a few are kept for reuse by
// whichever client asks next; idle sessions hold none, so they never take a server's worker.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "common/scoped_handles.h"
#include "registrations.h"

namespace broker {

struct RelayConnection {
  std::u16string pipeName;
  DWORD processId = 0;  // the server process that serves the pipe
  ScopedHandle pipe;    // overlapped, message read mode
  ScopedHandle event;   // for its overlapped operations
};

// A new connection to the server's pipe; nullopt when it cannot be opened or another process serves it.
std::optional<RelayConnection> OpenRelayConnection(const Registration& server);
// A kept connection to this server, if one is idle.
std::optional<RelayConnection> TakeKept(const Registration& server);
// Keeps a connection after a whole exchange; beyond a few per server and in all it is closed.
void Keep(RelayConnection connection);

}  // namespace broker
