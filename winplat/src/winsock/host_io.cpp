// The host side of data transfer: gathered sends and scattered receives, never raising SIGPIPE.
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <vector>

#include "winsock/host_sockaddr.h"
#include "winsock/host_socket.h"

namespace winplat::ws::host {
namespace {

int host_flags(int flags) {
  int out = 0;
  if (flags & kOob) out |= MSG_OOB;
  if (flags & kPeek) out |= MSG_PEEK;
  if (flags & kDontRoute) out |= MSG_DONTROUTE;
  if (flags & kWaitAll) out |= MSG_WAITALL;
  return out;
}

std::vector<iovec> vectors(std::span<const Buffer> buffers) {
  std::vector<iovec> v;
  v.reserve(buffers.size());
  for (const auto& b : buffers) v.push_back(iovec{b.data, b.size});
  return v;
}

}  // namespace

int send(int fd, std::span<const Buffer> buffers, int flags, const Endpoint* to, size_t& sent) {
  std::vector<iovec> v = vectors(buffers);
  HostAddress a;
  msghdr m{};
  if (to) {
    a = to_host(*to);
    m.msg_name = a.sockaddr();
    m.msg_namelen = a.length;
  }
  m.msg_iov = v.data();
  m.msg_iovlen = v.size();
  ssize_t n;
  do {
    n = ::sendmsg(fd, &m, host_flags(flags) | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  sent = static_cast<size_t>(n);
  return 0;
}

int receive(int fd, std::span<const Buffer> buffers, int flags, Endpoint* from, size_t& received, bool& truncated) {
  std::vector<iovec> v = vectors(buffers);
  HostAddress a;
  msghdr m{};
  m.msg_name = a.sockaddr();
  m.msg_namelen = a.length;
  m.msg_iov = v.data();
  m.msg_iovlen = v.size();
  ssize_t n;
  do {
    n = ::recvmsg(fd, &m, host_flags(flags));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  received = static_cast<size_t>(n);
  truncated = (m.msg_flags & MSG_TRUNC) != 0;
  if (from && m.msg_namelen > 0) {
    a.length = m.msg_namelen;
    *from = from_host(a);
  }
  return 0;
}

}  // namespace winplat::ws::host
