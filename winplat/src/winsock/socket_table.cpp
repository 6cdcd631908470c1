#include "winsock/socket_table.h"

#include <map>
#include <vector>

#include "base/handle_family.h"
#include "winsock/wsa_errors.h"

namespace winplat::ws {
namespace {

struct Table {
  std::mutex lock;
  std::map<SOCKET, SocketPtr> sockets;
};

Table& table() {
  static auto* t = new Table;  // outlives sockets closed from static destructors
  return *t;
}

}  // namespace

Socket::~Socket() {
  if (claim) ports::release(*claim);
  host::close(fd);
}

SOCKET insert_socket(SocketPtr s) {
  Table& t = table();
  std::lock_guard g(t.lock);
  SOCKET value = next_handle_value(HandleFamily::kSocket);
  while (t.sockets.count(value)) value = next_handle_value(HandleFamily::kSocket);
  t.sockets.emplace(value, std::move(s));
  return value;
}

SocketPtr find_socket(SOCKET s) {
  Table& t = table();
  std::lock_guard g(t.lock);
  auto it = t.sockets.find(s);
  return it == t.sockets.end() ? nullptr : it->second;
}

bool remove_socket(SOCKET s) {
  SocketPtr gone;
  {
    Table& t = table();
    std::lock_guard g(t.lock);
    auto it = t.sockets.find(s);
    if (it == t.sockets.end()) return false;
    gone = std::move(it->second);
    t.sockets.erase(it);
  }
  gone->closed = true;
  {
    std::lock_guard g(gone->lock);
    if (gone->claim) ports::release(*gone->claim);
    gone->claim.reset();
  }
  // Another thread blocked in this socket wakes up, as closesocket makes Windows calls fail.
  if (gone.use_count() > 1) host::shutdown(gone->fd, true, true);
  return true;
}

void close_all_sockets() {
  std::vector<SOCKET> all;
  {
    Table& t = table();
    std::lock_guard g(t.lock);
    for (const auto& [value, s] : t.sockets) all.push_back(value);
  }
  for (SOCKET s : all) remove_socket(s);
}

SocketPtr entry_socket(SOCKET s) {
  if (!started()) {
    SetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  SocketPtr sock = find_socket(s);
  if (!sock) SetLastError(WSAENOTSOCK);
  return sock;
}

int bind_host(Socket& s) {
  if (s.host_port) return 0;
  uint16_t port = 0;
  if (int err = host::bind_loopback(s.fd, s.family, port)) return wsa_from_errno(err);
  s.host_port = port;
  return 0;
}

int bind_simulated(Socket& s, Endpoint sim) {
  if (int err = bind_host(s)) return err;
  ports::Claim claim;
  if (int err = ports::claim(s.proto(), sim, s.host_port, s.reuse_address, s.exclusive_address, claim)) return err;
  s.claim = claim;
  s.local = sim;
  return 0;
}

int ensure_bound(Socket& s) { return s.local ? 0 : bind_simulated(s, any_address(s.family, 0)); }

Endpoint simulated_peer(ports::Proto proto, const Endpoint& host_peer) {
  for (const auto& e : ports::snapshot().ports) {
    if (e.proto != proto || e.sim.family != host_peer.family || e.host_port != host_peer.port) continue;
    Endpoint peer = is_any(e.sim) ? loopback(e.sim.family) : e.sim;
    peer.port = e.sim.port;
    return peer;
  }
  return host_peer;
}

}  // namespace winplat::ws
