// Forwarding a message to a registered server's private pipe and bringing back its answer.
#pragma once
#include <windows.h>

#include <span>

#include "registrations.h"

namespace broker {

// Sends the whole request (header and payload) to the server and copies its answer into `reply`,
// cut to the reply header alone for a posted request and to header + the request's reply capacity
// otherwise. 0 with the answer's length, or a kStatus* code when nothing usable came back. The wait
// ends when `stop` is set, or when the server lets the request's own time-out (plus a margin) or,
// without one, a fixed bound pass.
DWORD RelayToServer(const Registration& server, std::span<const BYTE> request, std::span<BYTE> reply,
                    DWORD& replyLength, HANDLE stop);

}  // namespace broker
