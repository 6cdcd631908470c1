#include "usb/device_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace sim::ports {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, MsLeft(deadline));
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

}  // namespace

DeviceLink::~DeviceLink() { Close(); }

void DeviceLink::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DWORD DeviceLink::Connect() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string text = path_.string();
  if (text.size() >= sizeof address.sun_path) return ERROR_BAD_PATHNAME;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return ERROR_NOT_ENOUGH_MEMORY;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return ERROR_DEVICE_NOT_CONNECTED;
  }
  fd_ = fd;
  return ERROR_SUCCESS;
}

DWORD DeviceLink::Request(uint8_t kind, std::span<const uint8_t> payload, Frame* reply) {
  std::lock_guard g(lock_);
  if (fd_ < 0)
    if (DWORD e = Connect()) return e;
  auto deadline = Clock::now() + std::chrono::milliseconds(kReplyMs);
  std::vector<uint8_t> bytes = EncodeFrame(kind, payload);
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = WaitFor(fd_, POLLOUT, deadline) ? ::send(fd_, bytes.data() + sent, bytes.size() - sent,
                                                         MSG_NOSIGNAL | MSG_DONTWAIT)
                                                : -2;
    if (n == -1 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      Close();
      return n == -2 ? ERROR_SEM_TIMEOUT : ERROR_DEVICE_NOT_CONNECTED;
    }
    sent += static_cast<size_t>(n);
  }
  FrameReader reader;
  uint8_t buffer[4096];
  for (;;) {
    FrameReader::Result r = reader.Next(reply);
    if (r == FrameReader::Result::kFrame) return ERROR_SUCCESS;
    if (r == FrameReader::Result::kBad) {
      Close();
      return ERROR_INVALID_DATA;
    }
    if (!WaitFor(fd_, POLLIN, deadline)) {
      Close();  // a late reply must not be taken for the next request's
      return ERROR_SEM_TIMEOUT;
    }
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Close();
      return ERROR_DEVICE_NOT_CONNECTED;
    }
    reader.Push(std::span(buffer, static_cast<size_t>(n)));
  }
}

}  // namespace sim::ports
