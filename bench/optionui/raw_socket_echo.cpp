#include "raw_socket_echo.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

bool Move(int fd, unsigned char* data, size_t length, bool out) {
  size_t done = 0;
  while (done < length) {
    ssize_t n = out ? ::send(fd, data + done, length - done, MSG_NOSIGNAL) : ::recv(fd, data + done, length - done, 0);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

RawSocketEcho::RawSocketEcho(size_t request, size_t reply) : request_(request, 0x5A), reply_(reply, 0xA5) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
  client_ = fds[0];
  server_ = fds[1];
  echo_ = std::thread([this] {
    std::vector<unsigned char> in(request_.size()), out(reply_.size(), 0xA5);
    while (Move(server_, in.data(), in.size(), false) && Move(server_, out.data(), out.size(), true)) {
    }
  });
}

RawSocketEcho::~RawSocketEcho() {
  if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  if (echo_.joinable()) echo_.join();
  if (client_ >= 0) ::close(client_);
  if (server_ >= 0) ::close(server_);
}

bool RawSocketEcho::RoundTrip() {
  return client_ >= 0 && Move(client_, request_.data(), request_.size(), true) &&
         Move(client_, reply_.data(), reply_.size(), false);
}
