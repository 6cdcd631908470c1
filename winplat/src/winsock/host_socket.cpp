// The host side of sockets: creation, binding to the loopback interface, connections and options.
// Only loopback addresses are ever bound or connected here.
#include "winsock/host_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "winsock/host_sockaddr.h"

namespace winplat::ws::host {
namespace {

int result(int rc) { return rc < 0 ? errno : 0; }

struct OptionName {
  Option option;
  int level, name;
};
constexpr OptionName kOptions[] = {
    {Option::keep_alive, SOL_SOCKET, SO_KEEPALIVE},         {Option::broadcast, SOL_SOCKET, SO_BROADCAST},
    {Option::receive_buffer, SOL_SOCKET, SO_RCVBUF},        {Option::send_buffer, SOL_SOCKET, SO_SNDBUF},
    {Option::no_delay, IPPROTO_TCP, TCP_NODELAY},           {Option::v6_only, IPPROTO_IPV6, IPV6_V6ONLY},
    {Option::out_of_band_inline, SOL_SOCKET, SO_OOBINLINE},
};

const OptionName& name_of(Option o) {
  for (const auto& n : kOptions)
    if (n.option == o) return n;
  return kOptions[0];
}

}  // namespace

int open(Family family, Kind kind, int& fd) {
  int domain = family == Family::v4 ? AF_INET : AF_INET6;
  int type = (kind == Kind::stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
  fd = ::socket(domain, type, 0);
  if (fd < 0) return errno;
  if (family == Family::v6) {
    // Windows creates IPv6 sockets for IPv6 only.
    int one = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  }
  return 0;
}

void close(int fd) {
  if (fd >= 0) ::close(fd);
}

int set_nonblocking(int fd, bool on) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return errno;
  flags = on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  return result(::fcntl(fd, F_SETFL, flags));
}

int bind_loopback(int fd, Family family, uint16_t& host_port) {
  HostAddress a = to_host(loopback(family, 0));
  if (::bind(fd, a.sockaddr(), a.length) < 0) return errno;
  Endpoint bound;
  if (int err = local_endpoint(fd, bound)) return err;
  host_port = bound.port;
  return 0;
}

int listen(int fd, int backlog) { return result(::listen(fd, backlog)); }

int accept(int fd, bool nonblocking, int& accepted, Endpoint& peer) {
  HostAddress a;
  accepted = ::accept4(fd, a.sockaddr(), &a.length, SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0));
  if (accepted < 0) return errno;
  peer = from_host(a);
  return 0;
}

int connect(int fd, const Endpoint& to) {
  HostAddress a = to_host(to);
  return result(::connect(fd, a.sockaddr(), a.length));
}

int shutdown(int fd, bool receive, bool send) {
  int how = receive && send ? SHUT_RDWR : receive ? SHUT_RD : SHUT_WR;
  return result(::shutdown(fd, how));
}

int local_endpoint(int fd, Endpoint& out) {
  HostAddress a;
  if (::getsockname(fd, a.sockaddr(), &a.length) < 0) return errno;
  out = from_host(a);
  return 0;
}

int peer_endpoint(int fd, Endpoint& out) {
  HostAddress a;
  if (::getpeername(fd, a.sockaddr(), &a.length) < 0) return errno;
  out = from_host(a);
  return 0;
}

int set_option(int fd, Option option, int value) {
  const OptionName& n = name_of(option);
  return result(::setsockopt(fd, n.level, n.name, &value, sizeof value));
}

int get_option(int fd, Option option, int& value) {
  const OptionName& n = name_of(option);
  socklen_t len = sizeof value;
  return result(::getsockopt(fd, n.level, n.name, &value, &len));
}

int set_linger(int fd, bool on, int seconds) {
  struct linger l {
    on ? 1 : 0, seconds
  };
  return result(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

int set_timeout(int fd, bool receive, std::chrono::nanoseconds timeout) {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  if (timeout.count() > 0 && us == 0) us = 1;  // a tiny time-out must not become "none"
  struct timeval tv {
    static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000)
  };
  return result(::setsockopt(fd, SOL_SOCKET, receive ? SO_RCVTIMEO : SO_SNDTIMEO, &tv, sizeof tv));
}

int take_error(int fd, int& error) {
  socklen_t len = sizeof error;
  error = 0;
  return result(::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len));
}

int bytes_readable(int fd, int& bytes) {
  bytes = 0;
  return result(::ioctl(fd, FIONREAD, &bytes));
}

}  // namespace winplat::ws::host
