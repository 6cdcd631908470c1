// setsockopt, getsockopt and ioctlsocket with the Windows option numbers and value forms: BOOL and
// DWORD values of 4 bytes, time-outs in milliseconds of the machine clock, a linger of two u_shorts.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/clock.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

constexpr int kDefaultBuffer = 65536;  // what Windows reports for a buffer size never set

struct Value {
  const char* data;
  int len;
  DWORD dword() const {
    DWORD v = 0;
    std::memcpy(&v, data, sizeof v);
    return v;
  }
};

using Setter = int (*)(ws::Socket& s, Value v);
using Getter = int (*)(ws::Socket& s, DWORD& out);

int host_result(int err) { return err ? ws::wsa_from_errno(err) : 0; }

int set_host(ws::Socket& s, ws::host::Option o, Value v) {
  return host_result(ws::host::set_option(s.fd, o, v.dword() ? 1 : 0));
}
int get_host(ws::Socket& s, ws::host::Option o, DWORD& out) {
  int value = 0;
  int err = ws::host::get_option(s.fd, o, value);
  out = value ? TRUE : FALSE;
  return host_result(err);
}

int set_reuse(ws::Socket& s, Value v) {
  if (v.dword() && s.exclusive_address) return WSAEINVAL;
  s.reuse_address = v.dword() != 0;
  return 0;
}
int set_exclusive(ws::Socket& s, Value v) {
  if (v.dword() && s.reuse_address) return WSAEINVAL;
  s.exclusive_address = v.dword() != 0;
  return 0;
}
int set_broadcast(ws::Socket& s, Value v) {
  if (s.stream()) return WSAENOPROTOOPT;
  s.broadcast = v.dword() != 0;
  return 0;
}
int apply_linger(ws::Socket& s, bool on, u_short seconds) {
  if (!s.stream()) return WSAENOPROTOOPT;
  if (int err = host_result(ws::host::set_linger(s.fd, on, seconds))) return err;
  s.linger_on = on;
  s.linger_seconds = seconds;
  return 0;
}
int set_linger(ws::Socket& s, Value v) {
  LINGER l;
  std::memcpy(&l, v.data, sizeof l);
  return apply_linger(s, l.l_onoff != 0, l.l_linger);
}
int set_dont_linger(ws::Socket& s, Value v) { return apply_linger(s, v.dword() == 0, s.linger_seconds); }
int set_buffer(ws::Socket& s, Value v, bool receive) {
  int size = static_cast<int>(v.dword());
  auto o = receive ? ws::host::Option::receive_buffer : ws::host::Option::send_buffer;
  if (int err = host_result(ws::host::set_option(s.fd, o, size > 0 ? size : 1))) return err;
  (receive ? s.receive_buffer : s.send_buffer) = size;
  return 0;
}
int set_timeout(ws::Socket& s, Value v, bool receive) {
  DWORD ms = v.dword();
  auto host = ms ? winplat::clock::host_duration(ms) : std::chrono::nanoseconds(0);
  if (int err = host_result(ws::host::set_timeout(s.fd, receive, host))) return err;
  (receive ? s.receive_timeout : s.send_timeout) = ms;
  return 0;
}
int set_v6_only(ws::Socket& s, Value v) {
  if (s.family != ws::Family::v6 || s.local) return WSAEINVAL;
  s.v6_only = v.dword() != 0;  // the host socket stays IPv6-only; mapped IPv4 traffic is not carried
  return 0;
}
int set_no_delay(ws::Socket& s, Value v) {
  return s.stream() ? set_host(s, ws::host::Option::no_delay, v) : WSAENOPROTOOPT;
}

int get_error(ws::Socket& s, DWORD& out) {
  ws::check_connect(s);
  if (s.connect == ws::ConnectState::failed && s.connect_error) {
    out = static_cast<DWORD>(s.connect_error);
    s.connect_error = 0;  // reading SO_ERROR clears it
    return 0;
  }
  int error = 0;
  int err = ws::host::take_error(s.fd, error);
  out = error ? static_cast<DWORD>(ws::wsa_from_errno(error)) : 0;
  return host_result(err);
}

struct OptionDef {
  int level, name;
  int size;  // smallest optlen accepted
  Setter set;
  Getter get;
};

const OptionDef kOptions[] = {
    {SOL_SOCKET, SO_REUSEADDR, 4, set_reuse, [](ws::Socket& s, DWORD& o) { return o = s.reuse_address, 0; }},
    {SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 4, set_exclusive,
     [](ws::Socket& s, DWORD& o) { return o = s.exclusive_address, 0; }},
    {SOL_SOCKET, SO_KEEPALIVE, 4, [](ws::Socket& s, Value v) { return set_host(s, ws::host::Option::keep_alive, v); },
     [](ws::Socket& s, DWORD& o) { return get_host(s, ws::host::Option::keep_alive, o); }},
    {SOL_SOCKET, SO_OOBINLINE, 4,
     [](ws::Socket& s, Value v) { return set_host(s, ws::host::Option::out_of_band_inline, v); },
     [](ws::Socket& s, DWORD& o) { return get_host(s, ws::host::Option::out_of_band_inline, o); }},
    {SOL_SOCKET, SO_BROADCAST, 4, set_broadcast, [](ws::Socket& s, DWORD& o) { return o = s.broadcast, 0; }},
    {SOL_SOCKET, SO_LINGER, 4, set_linger,
     [](ws::Socket& s, DWORD& o) { return o = (s.linger_on ? 1u : 0u) | DWORD{s.linger_seconds} << 16, 0; }},
    {SOL_SOCKET, SO_DONTLINGER, 4, set_dont_linger, [](ws::Socket& s, DWORD& o) { return o = !s.linger_on, 0; }},
    {SOL_SOCKET, SO_RCVBUF, 4, [](ws::Socket& s, Value v) { return set_buffer(s, v, true); },
     [](ws::Socket& s, DWORD& o) {
       return o = static_cast<DWORD>(s.receive_buffer ? s.receive_buffer : kDefaultBuffer), 0;
     }},
    {SOL_SOCKET, SO_SNDBUF, 4, [](ws::Socket& s, Value v) { return set_buffer(s, v, false); },
     [](ws::Socket& s, DWORD& o) { return o = static_cast<DWORD>(s.send_buffer ? s.send_buffer : kDefaultBuffer), 0; }},
    {SOL_SOCKET, SO_RCVTIMEO, 4, [](ws::Socket& s, Value v) { return set_timeout(s, v, true); },
     [](ws::Socket& s, DWORD& o) { return o = s.receive_timeout, 0; }},
    {SOL_SOCKET, SO_SNDTIMEO, 4, [](ws::Socket& s, Value v) { return set_timeout(s, v, false); },
     [](ws::Socket& s, DWORD& o) { return o = s.send_timeout, 0; }},
    {SOL_SOCKET, SO_ERROR, 4, nullptr, get_error},
    {SOL_SOCKET, SO_TYPE, 4, nullptr,
     [](ws::Socket& s, DWORD& o) { return o = s.stream() ? SOCK_STREAM : SOCK_DGRAM, 0; }},
    {SOL_SOCKET, SO_ACCEPTCONN, 4, nullptr, [](ws::Socket& s, DWORD& o) { return o = s.listening, 0; }},
    {IPPROTO_TCP, TCP_NODELAY, 4, set_no_delay,
     [](ws::Socket& s, DWORD& o) { return s.stream() ? get_host(s, ws::host::Option::no_delay, o) : WSAENOPROTOOPT; }},
    {IPPROTO_IPV6, IPV6_V6ONLY, 4, set_v6_only,
     [](ws::Socket& s, DWORD& o) { return s.family == ws::Family::v6 ? (o = s.v6_only, 0) : WSAEINVAL; }},
};

// The option, or nullptr with `error` set: WSAEINVAL for an unknown level, WSAENOPROTOOPT otherwise.
const OptionDef* find_option(int level, int name, int& error) {
  bool level_known = false;
  for (const auto& o : kOptions) {
    level_known |= o.level == level;
    if (o.level == level && o.name == name) return &o;
  }
  error = level_known || level == IPPROTO_IP ? WSAENOPROTOOPT : WSAEINVAL;
  return nullptr;
}

}  // namespace

WINBASEAPI int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  return winplat::edge::call("setsockopt", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  int error = 0;
  const OptionDef* o = find_option(level, optname, error);
  if (!o) return ws::fail(error);
  if (!o->set) return ws::fail(WSAENOPROTOOPT);
  if (!optval || optlen < o->size) return ws::fail(WSAEFAULT);
  std::lock_guard g(sock->lock);
  if (int err = o->set(*sock, Value{optval, optlen})) return ws::fail(err);
  return 0;
  });
}

WINBASEAPI int WINAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  return winplat::edge::call("getsockopt", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  int error = 0;
  const OptionDef* o = find_option(level, optname, error);
  if (!o) return ws::fail(error);
  if (!optval || !optlen || *optlen < o->size) return ws::fail(WSAEFAULT);
  DWORD value = 0;
  std::lock_guard g(sock->lock);
  if (int err = o->get(*sock, value)) return ws::fail(err);
  std::memcpy(optval, &value, sizeof value);
  *optlen = sizeof value;
  return 0;
  });
}

WINBASEAPI int WINAPI ioctlsocket(SOCKET s, LONG cmd, u_long* argp) {
  return winplat::edge::call("ioctlsocket", SOCKET_ERROR, [&]() -> int {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  if (!argp) return ws::fail(WSAEFAULT);
  std::lock_guard g(sock->lock);
  if (cmd == FIONBIO) {
    if (int err = ws::host::set_nonblocking(sock->fd, *argp != 0)) return ws::fail(ws::wsa_from_errno(err));
    sock->nonblocking = *argp != 0;
    return 0;
  }
  if (cmd == FIONREAD) {
    int bytes = 0;
    if (sock->listening) return ws::fail(WSAEINVAL);
    if (int err = ws::host::bytes_readable(sock->fd, bytes)) return ws::fail(ws::wsa_from_errno(err));
    *argp = static_cast<u_long>(bytes);
    return 0;
  }
  return ws::fail(WSAEINVAL);
  });
}
