// The statuses the broker puts into its answers. Each becomes the requesting call's last error.
#pragma once
#include <windows.h>

#include "optionui/runtime/ou_errors.h"

namespace broker {

// No live server is registered under the name, or its pipe cannot be opened.
constexpr DWORD kStatusNoServer = OU_ERR_CONNECT;
// The server took the request but its answer did not come back whole.
constexpr DWORD kStatusRelayBroken = OU_ERR_READ;
// The broker stops: the server's answer is no longer waited for.
constexpr DWORD kStatusStopping = OU_ERR_SERVER_STOPPING;
// The server did not answer within the request's time-out and a margin, or within the broker's bound.
constexpr DWORD kStatusNoAnswer = OU_ERR_TIMEOUT;
// A request shorter than its header or with broken magic words.
constexpr DWORD kStatusBadRequest = OU_ERR_BAD_HEADER;
// A command number the broker does not know, or a procedure code it does not serve.
constexpr DWORD kStatusUnknownCommand = OU_ERR_INVALID_MESSAGE;
// The name is held by a registrant that is still alive.
constexpr DWORD kStatusNameTaken = ERROR_ALREADY_EXISTS;
// Unregistering another process's server, or a command other machines may not send.
constexpr DWORD kStatusDenied = ERROR_ACCESS_DENIED;
// An empty, unterminated or over-long server name.
constexpr DWORD kStatusBadName = ERROR_INVALID_NAME;
// The registering process holds as many names as one process may.
constexpr DWORD kStatusTooMany = ERROR_NOT_ENOUGH_QUOTA;
// The broker could not identify the pipe client.
constexpr DWORD kStatusNoIdentity = OU_ERR_GET_USER_NAME;

// Server procedures (command 3): the code at header offset 684.
constexpr DWORD kProcPing = 1;            // answers kBrokerVersion
constexpr DWORD kProcServerCount = 2;     // answers the number of live registrations
constexpr DWORD kBrokerVersion = 0x0100;

}  // namespace broker
