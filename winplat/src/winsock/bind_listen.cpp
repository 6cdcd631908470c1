// bind and listen. A bind records the simulated endpoint in the machine's port table and binds the
// host socket to a loopback port of the host's choosing.
#include <winsock2.h>

#include "base/api_edge.h"
#include "winsock/port_table.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

// Addresses this process may bind: the wildcard, loopback, and device addresses it answers at.
bool bindable(const ws::Endpoint& e) {
  if (ws::is_any(e) || ws::is_loopback(e)) return true;
  int me = static_cast<int>(::getpid());
  for (const auto& a : ws::ports::snapshot().addresses)
    if (a.pid == me && ws::same_address(a.address, e)) return true;
  return false;
}

int bind_socket(ws::Socket& s, const ws::Endpoint& wanted) {
  if (s.local) return WSAEINVAL;
  if (!bindable(wanted)) return WSAEADDRNOTAVAIL;
  return ws::bind_simulated(s, wanted);
}

}  // namespace

WINBASEAPI int WINAPI bind(SOCKET s, const struct sockaddr* name, int namelen) {
  return winplat::edge::call("bind", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  int error = 0;
  auto wanted = ws::read_sockaddr(name, namelen, sock->family, error);
  // A record of the wrong family is a bad address for bind (WSAEFAULT), unlike for connect.
  if (!wanted) return ws::fail(error == WSAEAFNOSUPPORT ? WSAEFAULT : error);
  try {
    std::lock_guard g(sock->lock);
    if (int err = bind_socket(*sock, *wanted)) return ws::fail(err);
    return 0;
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI listen(SOCKET s, int backlog) {
  return winplat::edge::call("listen", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  if (!sock->stream()) return ws::fail(WSAEOPNOTSUPP);
  std::lock_guard g(sock->lock);
  if (sock->connect != ws::ConnectState::none) return ws::fail(WSAEISCONN);
  if (!sock->local) return ws::fail(WSAEINVAL);
  // SOMAXCONN and SOMAXCONN_HINT(n) both ask for a generous queue.
  constexpr int kMostQueued = 4096;
  int host_backlog = backlog < -kMostQueued || backlog > kMostQueued ? kMostQueued : backlog < 0 ? -backlog : backlog;
  if (int err = ws::host::listen(sock->fd, host_backlog)) return ws::fail(ws::wsa_from_errno(err));
  sock->listening = true;
  return 0;
  });
}
