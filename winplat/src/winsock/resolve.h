// Name and service resolution on the simulated machine: no name server is asked. The machine's own
// names and "localhost" resolve to the loopback addresses (IPv6 first, as Windows orders them),
// numeric addresses stand for themselves, and any other name is unknown.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winsock/endpoint.h"

namespace winplat::ws {

struct Hints {
  int flags = 0, family = 0, socktype = 0, protocol = 0;
};

struct Resolved {
  std::vector<Endpoint> addresses;  // ports filled in
  std::string canonical;            // UTF-8; empty unless AI_CANONNAME
  int socktype = 0, protocol = 0;
};

// 0 or the WSA error getaddrinfo returns. node/service: UTF-8, nullopt for NULL.
int resolve(const std::optional<std::string>& node, const std::optional<std::string>& service, const Hints& hints,
            Resolved& out);

// The host part getnameinfo gives for an address: this machine's name for loopback, else the numeric
// form (or WSAHOST_NOT_FOUND when a name is required).
int host_of(const Endpoint& e, int flags, std::string& out);

}  // namespace winplat::ws
