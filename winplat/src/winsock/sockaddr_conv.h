// Windows socket address records <-> plain endpoints. The family numbers differ from the host's
// (AF_INET6 is 23 here), so records are only ever converted here, at the Windows edge.
#pragma once
#include <winsock2.h>

#include <optional>

#include "winsock/endpoint.h"

namespace winplat::ws {

// The record size of a family (16 for AF_INET, 28 for AF_INET6).
int record_size(Family f);
std::optional<Family> family_of(int windows_family);
int windows_family(Family f);

// Reads a record given to bind/connect/sendto. Errors: WSAEFAULT (NULL or too short),
// WSAEAFNOSUPPORT (a family other than `expected`; nullopt accepts either).
std::optional<Endpoint> read_sockaddr(const sockaddr* name, int namelen, std::optional<Family> expected, int& error);
// Writes a record for accept/getsockname/recvfrom; WSAEFAULT when *len is too small. *len gets the size.
int write_sockaddr(const Endpoint& e, sockaddr* out, int* len);

}  // namespace winplat::ws
