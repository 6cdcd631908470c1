#include "winsock/route.h"

namespace winplat::ws {
namespace {

using ports::Entry;
using ports::Snapshot;

// The process that answers at a simulated device address, or 0.
int owner_of(const Snapshot& s, const Endpoint& address) {
  for (const auto& a : s.addresses)
    if (same_address(a.address, address)) return a.pid;
  return 0;
}

// Whether a bound entry receives traffic sent to `destination` (whose owner is `owner`, 0 for loopback).
bool receives(const Entry& e, const Endpoint& destination, int owner) {
  if (e.sim.family != destination.family || e.sim.port != destination.port) return false;
  if (same_address(e.sim, destination)) return true;
  return is_any(e.sim) && (owner == 0 || e.pid == owner);
}

// An exact-address binding wins over a wildcard one; among equals the newest.
const Entry* best_receiver(const Snapshot& s, ports::Proto proto, const Endpoint& destination, int owner) {
  const Entry* best = nullptr;
  for (const auto& e : s.ports) {
    if (e.proto != proto || !receives(e, destination, owner)) continue;
    if (!best || !is_any(e.sim) || is_any(best->sim)) best = &e;
  }
  return best;
}

Route broadcast(const Snapshot& s, const Endpoint& destination) {
  Route r{Route::deliver, {}};
  for (const auto& e : s.ports)
    if (e.proto == ports::Proto::udp && e.sim.family == Family::v4 && e.sim.port == destination.port)
      r.to.push_back(loopback(Family::v4, e.host_port));
  if (r.to.empty()) r.kind = Route::no_listener;
  return r;
}

}  // namespace

Route route_to(ports::Proto proto, const Endpoint& destination) {
  if (is_any(destination) || destination.port == 0) return Route{Route::not_available, {}};
  Snapshot s = ports::snapshot();
  if (proto == ports::Proto::udp && is_broadcast(destination)) return broadcast(s, destination);
  int owner = is_loopback(destination) ? 0 : owner_of(s, destination);
  if (!is_loopback(destination) && owner == 0) return Route{Route::unreachable, {}};
  const Entry* e = best_receiver(s, proto, destination, owner);
  if (!e) return Route{Route::no_listener, {}};
  return Route{Route::deliver, {loopback(destination.family, e->host_port)}};
}

}  // namespace winplat::ws
