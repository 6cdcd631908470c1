#include "winsock/transfer.h"

#include <cerrno>

#include "winsock/route.h"
#include "winsock/wsa_errors.h"

namespace winplat::ws {
namespace {

constexpr size_t kMaxDatagram = 65507;  // IPv4 payload limit; larger datagrams fail with WSAEMSGSIZE

size_t total(std::span<const host::Buffer> buffers) {
  size_t n = 0;
  for (const auto& b : buffers) n += b.size;
  return n;
}

// Errors of a host transfer: a time-out of a blocking socket is WSAETIMEDOUT on Windows, and a call
// cut short by closesocket fails with WSAEINTR.
int transfer_error(const Socket& s, bool nonblocking, int err) {
  if (s.closed) return WSAEINTR;
  if (err == EAGAIN && !nonblocking) return WSAETIMEDOUT;
  return wsa_from_errno(err);
}

int send_stream(Socket& s, std::span<const host::Buffer> buffers, int flags, size_t& sent) {
  bool nonblocking;
  {
    std::lock_guard g(s.lock);
    if (s.shut_send) return WSAESHUTDOWN;
    if (s.connect != ConnectState::connected) return WSAENOTCONN;
    nonblocking = s.nonblocking;
  }
  int err = host::send(s.fd, buffers, flags, nullptr, sent);
  return err ? transfer_error(s, nonblocking, err) : 0;
}

// A datagram goes to every host port that carries the destination; one nobody receives is dropped
// after a successful send, as on a network.
int send_datagram(Socket& s, std::span<const host::Buffer> buffers, int flags, const Endpoint* to, size_t& sent) {
  Endpoint destination;
  bool nonblocking;
  {
    std::lock_guard g(s.lock);
    if (s.shut_send) return WSAESHUTDOWN;
    if (!to && !s.peer) return WSAENOTCONN;
    destination = to ? *to : *s.peer;
    if (is_broadcast(destination) && !s.broadcast) return WSAEACCES;
    if (int err = ensure_bound(s)) return err;
    nonblocking = s.nonblocking;
  }
  if (total(buffers) > kMaxDatagram) return WSAEMSGSIZE;
  Route r = route_to(ports::Proto::udp, destination);
  if (r.kind == Route::not_available) return WSAEADDRNOTAVAIL;
  if (r.kind == Route::unreachable) return WSAENETUNREACH;
  for (const auto& host_to : r.to) {
    if (int err = host::send(s.fd, buffers, flags, &host_to, sent); err && r.to.size() == 1)
      return transfer_error(s, nonblocking, err);
  }
  sent = total(buffers);
  return 0;
}

}  // namespace

int send_data(Socket& s, std::span<const host::Buffer> buffers, int flags, const Endpoint* to, size_t& sent) {
  sent = 0;
  if (flags & ~(MSG_OOB | MSG_DONTROUTE | MSG_PUSH_IMMEDIATE)) return WSAEOPNOTSUPP;
  flags &= ~MSG_PUSH_IMMEDIATE;
  return s.stream() ? send_stream(s, buffers, flags, sent) : send_datagram(s, buffers, flags, to, sent);
}

int receive_data(Socket& s, std::span<const host::Buffer> buffers, int flags, Endpoint* from, size_t& received) {
  received = 0;
  if (flags & ~(MSG_OOB | MSG_PEEK | MSG_WAITALL)) return WSAEOPNOTSUPP;
  if ((flags & MSG_WAITALL) && !s.stream()) return WSAEOPNOTSUPP;
  bool nonblocking;
  {
    std::lock_guard g(s.lock);
    if (s.shut_receive) return WSAESHUTDOWN;
    if (s.stream() && s.connect != ConnectState::connected) return WSAENOTCONN;
    if (!s.stream() && !s.local) return WSAEINVAL;  // a datagram socket receives once bound
    nonblocking = s.nonblocking;
  }
  Endpoint host_from;
  bool truncated = false;
  int err = host::receive(s.fd, buffers, flags, &host_from, received, truncated);
  if (err) return transfer_error(s, nonblocking, err);
  if (s.closed) return WSAEINTR;
  if (s.stream()) return 0;
  if (from) *from = simulated_peer(ports::Proto::udp, host_from);
  return truncated ? WSAEMSGSIZE : 0;
}

}  // namespace winplat::ws
