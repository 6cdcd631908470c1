// Pieces of the session API shared by its files.
#pragma once
#include "optionui/runtime/ou_session.h"

namespace ou::session {

// Entry points start the library and preset OU_ERR_UNKNOWN; false when the library cannot start.
bool Enter();
// The table of live sessions goes with the library when it is unloaded.
void ReleaseSessionTable();

// The table of live session handles: a handle is looked up here before its memory is read.
void AddSession(POU_SESSION_INFO s);
// The session when the handle is live and intact, else NULL with OU_ERR_INVALID_HANDLE.
POU_SESSION_INFO Check(POU_SESSION_INFO s);
// Takes the handle out of the table; false when it was not in.
bool Withdraw(POU_SESSION_INFO s);

// A zeroed session with its signatures, no connection, no time-out and its message buffer; NULL with
// OU_ERR_NO_MEMORY.
POU_SESSION_INFO NewSession(LPCWSTR serverName, DWORD flags);
// Closes the connection and frees the session; false when the pipe could not be closed (OU_ERR_CLOSE).
bool FreeSession(POU_SESSION_INFO s);

// (Re)opens the session's connection: TCP to another machine's broker, else the broker pipe here.
bool Connect(POU_SESSION_INFO s);

// One request-reply exchange; `reply`, `capacity` and `replyLength` are unused when posting.
bool Transact(POU_SESSION_INFO s, const BYTE* request, DWORD length, LPBYTE reply, DWORD capacity, LPDWORD replyLength,
              bool post);

}  // namespace ou::session
