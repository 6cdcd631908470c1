// Creating, shutting down and closing sockets.
#include <winsock2.h>

#include "base/api_edge.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

struct Kinds {
  int type, protocol;  // protocol 0 stands for the type's default
  ws::host::Kind kind;
  int default_protocol;
};
constexpr Kinds kKinds[] = {
    {SOCK_STREAM, IPPROTO_TCP, ws::host::Kind::stream, IPPROTO_TCP},
    {SOCK_DGRAM, IPPROTO_UDP, ws::host::Kind::datagram, IPPROTO_UDP},
};

SOCKET create(int af, int type, int protocol) {
  if (!ws::started()) return ws::fail_socket(WSANOTINITIALISED);
  auto family = ws::family_of(af);
  if (!family) return ws::fail_socket(WSAEAFNOSUPPORT);
  const Kinds* k = nullptr;
  for (const auto& candidate : kKinds)
    if (candidate.type == type) k = &candidate;
  if (!k) return ws::fail_socket(WSAESOCKTNOSUPPORT);
  if (protocol != 0 && protocol != k->protocol) return ws::fail_socket(WSAEPROTONOSUPPORT);
  int fd = -1;
  if (int err = ws::host::open(*family, k->kind, fd)) return ws::fail_socket(ws::wsa_from_errno(err));
  return ws::insert_socket(std::make_shared<ws::Socket>(fd, *family, k->kind, k->default_protocol));
}

}  // namespace

WINBASEAPI SOCKET WINAPI socket(int af, int type, int protocol) {
  return winplat::edge::call("socket", INVALID_SOCKET, [&]() -> SOCKET {
  try {
    return create(af, type, protocol);
  } catch (...) {
    return ws::fail_socket(WSAENOBUFS);
  }
  });
}

// Sockets here always allow overlapped use, and handles are never inherited.
WINBASEAPI SOCKET WINAPI WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP, DWORD) {
  return winplat::edge::call("WSASocketW", INVALID_SOCKET, [&]() -> SOCKET {
  if (lpProtocolInfo) return ws::fail_socket(WSAEINVAL);
  return socket(af, type, protocol);
  });
}

WINBASEAPI SOCKET WINAPI WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo, GROUP g,
                                    DWORD dwFlags) {
  return winplat::edge::call("WSASocketA", INVALID_SOCKET, [&]() -> SOCKET {
  if (lpProtocolInfo) return ws::fail_socket(WSAEINVAL);
  return WSASocketW(af, type, protocol, nullptr, g, dwFlags);
  });
}

WINBASEAPI int WINAPI closesocket(SOCKET s) {
  return winplat::edge::call("closesocket", SOCKET_ERROR, [&]() -> int {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED);
  try {
    return ws::remove_socket(s) ? 0 : ws::fail(WSAENOTSOCK);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI shutdown(SOCKET s, int how) {
  return winplat::edge::call("shutdown", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  if (how != SD_RECEIVE && how != SD_SEND && how != SD_BOTH) return ws::fail(WSAEINVAL);
  std::lock_guard g(sock->lock);
  if (sock->stream() && sock->connect != ws::ConnectState::connected) return ws::fail(WSAENOTCONN);
  bool receive = how != SD_SEND, send = how != SD_RECEIVE;
  if (sock->stream()) {
    if (int err = ws::host::shutdown(sock->fd, receive, send)) return ws::fail(ws::wsa_from_errno(err));
  }
  sock->shut_receive |= receive;
  sock->shut_send |= send;
  return 0;
  });
}
