// connect: a stream connection to a simulated endpoint goes to the host port that carries it; a
// datagram socket only remembers its peer. Destinations off this machine are refused before any
// packet leaves.
#include <winsock2.h>

#include <cerrno>

#include "base/api_edge.h"
#include "winsock/route.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

int route_error(ws::Route::Kind kind) {
  return kind == ws::Route::not_available ? WSAEADDRNOTAVAIL : kind == ws::Route::unreachable ? WSAENETUNREACH : 0;
}

// Checks and routes under the lock; on success `to` is the host endpoint to connect to.
int prepare_stream(ws::Socket& s, const ws::Endpoint& destination, ws::Endpoint& to) {
  if (s.listening) return WSAEINVAL;
  if (s.connect == ws::ConnectState::connected) return WSAEISCONN;
  if (s.connect == ws::ConnectState::pending) return WSAEALREADY;
  ws::Route r = ws::route_to(ws::ports::Proto::tcp, destination);
  if (int err = route_error(r.kind)) return err;
  if (int err = ws::ensure_bound(s)) return err;
  s.peer = destination;
  if (r.kind == ws::Route::no_listener) {
    if (!s.nonblocking) {
      s.peer.reset();
      s.connect = ws::ConnectState::none;
      return WSAECONNREFUSED;
    }
    // Windows reports the refusal of a non-blocking connect later, through select and SO_ERROR.
    s.connect = ws::ConnectState::failed;
    s.connect_error = WSAECONNREFUSED;
    return WSAEWOULDBLOCK;
  }
  to = r.to.front();
  s.connect = ws::ConnectState::pending;
  return 0;
}

int connect_stream(ws::Socket& s, const ws::Endpoint& destination) {
  ws::Endpoint to;
  bool nonblocking;
  {
    std::lock_guard g(s.lock);
    if (int err = prepare_stream(s, destination, to)) return ws::fail(err);
    nonblocking = s.nonblocking;
  }
  int err = ws::host::connect(s.fd, to);
  std::lock_guard g(s.lock);
  if (err == 0) s.connect = ws::ConnectState::connected;
  // Windows never completes a non-blocking connect at once.
  if (nonblocking && (err == 0 || err == EINPROGRESS)) return ws::fail(WSAEWOULDBLOCK);
  if (err == 0) return 0;
  s.connect = ws::ConnectState::none;  // a failed connect may be tried again
  s.peer.reset();
  if (s.closed) return ws::fail(WSAEINTR);
  return ws::fail(err == EINPROGRESS ? WSAETIMEDOUT : ws::wsa_from_errno(err));
}

int connect_datagram(ws::Socket& s, const ws::Endpoint& destination) {
  std::lock_guard g(s.lock);
  if (ws::is_any(destination)) {  // a zero address dissolves the association
    s.peer.reset();
    s.connect = ws::ConnectState::none;
    return 0;
  }
  ws::Route r = ws::route_to(ws::ports::Proto::udp, destination);
  if (int err = route_error(r.kind)) return ws::fail(err);
  if (int err = ws::ensure_bound(s)) return ws::fail(err);
  s.peer = destination;
  s.connect = ws::ConnectState::connected;
  return 0;
}

}  // namespace

WINBASEAPI int WINAPI connect(SOCKET s, const struct sockaddr* name, int namelen) {
  return winplat::edge::call("connect", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  int error = 0;
  auto destination = ws::read_sockaddr(name, namelen, sock->family, error);
  if (!destination) return ws::fail(error);
  try {
    return sock->stream() ? connect_stream(*sock, *destination) : connect_datagram(*sock, *destination);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}
