#include "winsock/host_sockaddr.h"

#include <cstring>

namespace winplat::ws::host {

HostAddress to_host(const Endpoint& e) {
  HostAddress a;
  if (e.family == Family::v4) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(e.port);
    std::memcpy(&in.sin_addr, e.addr.data(), 4);
    std::memcpy(&a.storage, &in, sizeof in);
    a.length = sizeof in;
  } else {
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(e.port);
    in6.sin6_flowinfo = e.flowinfo;
    in6.sin6_scope_id = e.scope_id;
    std::memcpy(&in6.sin6_addr, e.addr.data(), 16);
    std::memcpy(&a.storage, &in6, sizeof in6);
    a.length = sizeof in6;
  }
  return a;
}

Endpoint from_host(const HostAddress& a) {
  Endpoint e;
  if (a.storage.ss_family == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, &a.storage, sizeof in6);
    e.family = Family::v6;
    e.port = ntohs(in6.sin6_port);
    e.flowinfo = in6.sin6_flowinfo;
    e.scope_id = in6.sin6_scope_id;
    std::memcpy(e.addr.data(), &in6.sin6_addr, 16);
  } else {
    sockaddr_in in;
    std::memcpy(&in, &a.storage, sizeof in);
    e.family = Family::v4;
    e.port = ntohs(in.sin_port);
    std::memcpy(e.addr.data(), &in.sin_addr, 4);
  }
  return e;
}

}  // namespace winplat::ws::host
