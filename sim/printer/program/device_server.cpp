#include "device_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace sim::program {
namespace {

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void ServeConnection(PrinterService& service, int fd) {
  int id = service.Connect();
  FrameReader reader;
  uint8_t buffer[16384];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reader.Push(std::span(buffer, static_cast<size_t>(n)));
    Frame request;
    FrameReader::Result r;
    bool alive = true;
    while (alive && (r = reader.Next(&request)) == FrameReader::Result::kFrame)
      alive = SendAll(fd, service.Handle(id, request));
    if (!alive) break;
    if (r == FrameReader::Result::kBad) {
      SendAll(fd, EncodeFrame(frame::kError, "malformed frame: the channel is closed"));
      break;
    }
  }
  service.Disconnect(id);
  ::close(fd);
}

}  // namespace

bool ServeDevice(PrinterService& service, const std::filesystem::path& path, std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string text = path.string();
  if (text.size() >= sizeof address.sun_path) {
    *error = "the device path is too long for a socket: " + text;
    return false;
  }
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::remove(path, ec);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    *error = "cannot listen at " + text + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::thread([&service, fd] {
    for (;;) {
      int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      std::thread(ServeConnection, std::ref(service), c).detach();
    }
  }).detach();
  return true;
}

}  // namespace sim::program
