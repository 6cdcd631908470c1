#include "pipes/unix_socket.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace winplat::pipes {
namespace {

// Binds or connects at `path`. A path longer than sun_path (a deep machine root) is reached through
// an open handle on its folder instead.
template <class Op>
int with_address(const std::filesystem::path& path, Op op) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string text = path.string();
  UniqueFd folder;
  if (text.size() >= sizeof addr.sun_path) {
    folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return -1;
    text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().string();
    if (text.size() >= sizeof addr.sun_path) {
      errno = ENAMETOOLONG;
      return -1;
    }
  }
  std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
  return op(reinterpret_cast<const sockaddr*>(&addr), static_cast<socklen_t>(sizeof addr));
}

UniqueFd new_socket() { return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)); }

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) reset(o.release());
  return *this;
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

UniqueFd listen_at(const std::filesystem::path& path) {
  UniqueFd fd = new_socket();
  if (!fd) return fd;
  ::unlink(path.c_str());
  int rc = with_address(path, [&](const sockaddr* a, socklen_t n) { return ::bind(fd.get(), a, n); });
  if (rc != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
    int saved = errno;
    ::unlink(path.c_str());
    errno = saved;
    return UniqueFd();
  }
  return fd;
}

UniqueFd connect_to(const std::filesystem::path& path) {
  UniqueFd fd = new_socket();
  if (!fd) return fd;
  int rc = with_address(path, [&](const sockaddr* a, socklen_t n) { return ::connect(fd.get(), a, n); });
  if (rc != 0) return UniqueFd();
  return fd;
}

UniqueFd accept_from(int listen_fd) {
  for (;;) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return UniqueFd(fd);
  }
}

std::optional<PeerCred> peer_cred(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return std::nullopt;
  return PeerCred{cred.pid, cred.uid};
}

size_t unread_by_peer(int fd) {
  int pending = 0;
  if (::ioctl(fd, SIOCOUTQ, &pending) != 0 || pending < 0) return 0;
  return static_cast<size_t>(pending);
}

bool peer_hung_up(int fd) {
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR)) != 0;
}

ssize_t send_some(int fd, const uint8_t* data, size_t length) {
  for (;;) {
    ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

ssize_t receive_some(int fd, uint8_t* out, size_t room) {
  for (;;) {
    ssize_t n = ::recv(fd, out, room, MSG_DONTWAIT);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool send_all(int fd, const uint8_t* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = send_some(fd, data + done, length - done);
    if (n < 0) return false;
    if (n == 0) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace winplat::pipes
