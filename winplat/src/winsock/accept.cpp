// accept and WSAAccept. The accepted socket inherits the listener's mode and options, as on Windows.
#include <winsock2.h>

#include <cerrno>

#include "base/api_edge.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

struct Listener {
  bool nonblocking = false;
  ws::Endpoint local;
};

int listener_state(ws::Socket& s, Listener& out) {
  if (!s.stream()) return WSAEOPNOTSUPP;
  std::lock_guard g(s.lock);
  if (!s.listening) return WSAEINVAL;
  out.nonblocking = s.nonblocking;
  out.local = *s.local;
  return 0;
}

ws::SocketPtr accepted_socket(ws::Socket& listener, int fd, const ws::Endpoint& local, const ws::Endpoint& peer) {
  auto s = std::make_shared<ws::Socket>(fd, listener.family, listener.kind, listener.protocol);
  std::lock_guard g(listener.lock);
  s->nonblocking = listener.nonblocking;
  s->receive_timeout = listener.receive_timeout;
  s->send_timeout = listener.send_timeout;
  s->receive_buffer = listener.receive_buffer;
  s->send_buffer = listener.send_buffer;
  s->v6_only = listener.v6_only;
  s->local = ws::is_any(local) ? ws::loopback(local.family, local.port) : local;
  s->peer = peer;
  s->connect = ws::ConnectState::connected;
  return s;
}

int accept_error(const ws::Socket& listener, int err) {
  if (listener.closed) return WSAEINTR;
  return ws::wsa_from_errno(err);
}

// Asks the condition function; CF_ACCEPT keeps the connection.
int ask_condition(LPCONDITIONPROC condition, DWORD_PTR data, const ws::Socket& s) {
  SOCKADDR_STORAGE caller{}, callee{};
  int caller_len = sizeof caller, callee_len = sizeof callee;
  ws::write_sockaddr(*s.peer, reinterpret_cast<sockaddr*>(&caller), &caller_len);
  ws::write_sockaddr(*s.local, reinterpret_cast<sockaddr*>(&callee), &callee_len);
  WSABUF caller_id{static_cast<ULONG>(caller_len), reinterpret_cast<CHAR*>(&caller)};
  WSABUF callee_id{static_cast<ULONG>(callee_len), reinterpret_cast<CHAR*>(&callee)};
  GROUP group = 0;
  int verdict = condition(&caller_id, nullptr, nullptr, nullptr, &callee_id, nullptr, &group, data);
  if (verdict == CF_ACCEPT) return 0;
  ws::host::set_linger(s.fd, true, 0);  // the caller sees its connection reset
  return verdict == CF_REJECT ? WSAECONNREFUSED : WSAEINVAL;
}

SOCKET accept_one(SOCKET s, sockaddr* addr, int* addrlen, LPCONDITIONPROC condition, DWORD_PTR data) {
  auto sock = ws::entry_socket(s);
  if (!sock) return INVALID_SOCKET;
  Listener l;
  if (int err = listener_state(*sock, l)) return ws::fail_socket(err);
  if (addr && (!addrlen || *addrlen < ws::record_size(sock->family))) return ws::fail_socket(WSAEFAULT);
  int fd = -1;
  ws::Endpoint host_peer;
  if (int err = ws::host::accept(sock->fd, l.nonblocking, fd, host_peer))
    return ws::fail_socket(accept_error(*sock, err));
  auto peer = ws::simulated_peer(ws::ports::Proto::tcp, host_peer);
  auto accepted = accepted_socket(*sock, fd, l.local, peer);
  if (condition) {
    if (int err = ask_condition(condition, data, *accepted)) return ws::fail_socket(err);
  }
  if (addr) ws::write_sockaddr(peer, addr, addrlen);
  return ws::insert_socket(std::move(accepted));
}

}  // namespace

WINBASEAPI SOCKET WINAPI accept(SOCKET s, struct sockaddr* addr, int* addrlen) {
  return winplat::edge::call("accept", INVALID_SOCKET, [&]() -> SOCKET {
  try {
    return accept_one(s, addr, addrlen, nullptr, 0);
  } catch (...) {
    return ws::fail_socket(WSAENOBUFS);
  }
  });
}

WINBASEAPI SOCKET WINAPI WSAAccept(SOCKET s, struct sockaddr* addr, LPINT addrlen, LPCONDITIONPROC lpfnCondition,
                                   DWORD_PTR dwCallbackData) {
  return winplat::edge::call("WSAAccept", INVALID_SOCKET, [&]() -> SOCKET {
  try {
    return accept_one(s, addr, addrlen, lpfnCondition, dwCallbackData);
  } catch (...) {
    return ws::fail_socket(WSAENOBUFS);
  }
  });
}
