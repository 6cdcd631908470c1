// Host socket addresses <-> plain endpoints. Host files only: this includes the C library's headers.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>

#include "winsock/endpoint.h"

namespace winplat::ws::host {

struct HostAddress {
  sockaddr_storage storage{};
  socklen_t length = sizeof(sockaddr_storage);
  ::sockaddr* sockaddr() { return reinterpret_cast<::sockaddr*>(&storage); }
};

HostAddress to_host(const Endpoint& e);
Endpoint from_host(const HostAddress& a);

}  // namespace winplat::ws::host
