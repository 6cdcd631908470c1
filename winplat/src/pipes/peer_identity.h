// Who is at the other end of a pipe. The server learns its client from the connection (pid from the
// host kernel, account and session from the client's handshake, see wire.h); the client learns the
// server's pid from the kernel and its session from the pipe's shared table.
//
// ImpersonateNamedPipeClient belongs here when it comes: it takes client_identity(server end) and,
// when `impersonation` is at least SECURITY_IMPERSONATION, gives the calling thread a token for
// `account` in `session` (an identification-level client gives a token that can be queried only).
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace winplat::pipes {

struct PipePeer {
  DWORD pid = 0;
  DWORD session = 0;
  std::string account;      // empty for a server as seen by its client
  DWORD impersonation = 0;  // SECURITY_ANONYMOUS .. SECURITY_DELEGATION (the client's)
};

// The client connected to a server end; nullopt for any other handle or before a client connected.
std::optional<PipePeer> client_identity(HANDLE server_end);

}  // namespace winplat::pipes
