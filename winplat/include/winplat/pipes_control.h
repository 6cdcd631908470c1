// Controls of the machine's named pipes for tests and tools. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace winplat {

// The client connected to a server end of a pipe, as the server knows it: the pid the host kernel
// reported for the connection, and the account, session and impersonation level (SECURITY_ANONYMOUS
// .. SECURITY_DELEGATION) the client's process stated. nullopt for any other handle or before a client
// connected.
struct PipeClient {
  DWORD pid = 0;
  DWORD session = 0;
  std::string account;
  DWORD impersonation = 0;
};
WINPLAT_EXPORT std::optional<PipeClient> PipeClientIdentity(HANDLE server_end);

}  // namespace winplat
