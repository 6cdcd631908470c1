// Host errno values as Windows Sockets errors, and the failure returns of the socket functions. The
// Windows Sockets last error is the thread's last error, as on Windows.
#pragma once
#include <winsock2.h>

namespace winplat::ws {

// The Windows Sockets error for a host errno value (WSASYSCALLFAILURE for one without a counterpart).
WINPLAT_EXPORT int wsa_from_errno(int host_errno);

// Sets the last error and returns SOCKET_ERROR / INVALID_SOCKET.
inline int fail(int wsa_error) {
  SetLastError(static_cast<DWORD>(wsa_error));
  return SOCKET_ERROR;
}
// Sets the last error and returns it (the functions that return their error: getaddrinfo...).
inline int report(int wsa_error) {
  SetLastError(static_cast<DWORD>(wsa_error));
  return wsa_error;
}
inline SOCKET fail_socket(int wsa_error) {
  SetLastError(static_cast<DWORD>(wsa_error));
  return INVALID_SOCKET;
}

}  // namespace winplat::ws
