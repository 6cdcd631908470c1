// getsockname, getpeername and gethostname. Addresses are the simulated ones: the port a socket bound
// (not the host port carrying it) and the peer as it was addressed.
#include <winsock2.h>

#include <cstring>

#include "base/api_edge.h"
#include "winsock/local_names.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

WINBASEAPI int WINAPI getsockname(SOCKET s, struct sockaddr* name, int* namelen) {
  return winplat::edge::call("getsockname", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  std::lock_guard g(sock->lock);
  if (!sock->local) return ws::fail(WSAEINVAL);  // not bound
  ws::Endpoint local = *sock->local;
  // A connected socket bound to the wildcard reports the address it talks from.
  if (ws::is_any(local) && sock->connect == ws::ConnectState::connected) local = ws::loopback(local.family, local.port);
  if (int err = ws::write_sockaddr(local, name, namelen)) return ws::fail(err);
  return 0;
  });
}

WINBASEAPI int WINAPI getpeername(SOCKET s, struct sockaddr* name, int* namelen) {
  return winplat::edge::call("getpeername", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  std::lock_guard g(sock->lock);
  if (sock->stream()) ws::check_connect(*sock);
  if (sock->connect != ws::ConnectState::connected || !sock->peer) return ws::fail(WSAENOTCONN);
  if (int err = ws::write_sockaddr(*sock->peer, name, namelen)) return ws::fail(err);
  return 0;
  });
}

WINBASEAPI int WINAPI gethostname(char* name, int namelen) {
  return winplat::edge::call("gethostname", SOCKET_ERROR, [&]() -> int {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED);
  try {
    std::string host = ws::host_name();
    if (!name || namelen <= static_cast<int>(host.size())) return ws::fail(WSAEFAULT);
    std::memcpy(name, host.c_str(), host.size() + 1);
    return 0;
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}
