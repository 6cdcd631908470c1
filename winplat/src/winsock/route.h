// Where traffic to a simulated destination goes on this machine. Every destination the machine knows
// is carried over host loopback; anything else is refused before a packet is sent.
#pragma once
#include <vector>

#include "winsock/endpoint.h"
#include "winsock/port_table.h"

namespace winplat::ws {

struct Route {
  enum Kind {
    deliver,       // to the host endpoints in `to` (several for a broadcast)
    no_listener,   // a known address without a socket on that port
    unreachable,   // not an address of this machine or of a simulated device
    not_available  // the wildcard address or port 0
  } kind = unreachable;
  std::vector<Endpoint> to;
};

Route route_to(ports::Proto proto, const Endpoint& destination);

}  // namespace winplat::ws
