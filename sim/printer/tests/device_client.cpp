#include "device_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace sim_test {

DeviceClient::DeviceClient(const std::filesystem::path& channel) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

DeviceClient::~DeviceClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool DeviceClient::Send(const std::vector<uint8_t>& bytes) {
  return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::optional<sim::Frame> DeviceClient::Reply() {
  for (;;) {
    sim::Frame f;
    auto r = reader_.Next(&f);
    if (r == sim::FrameReader::Result::kFrame) return f;
    if (r == sim::FrameReader::Result::kBad) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    uint8_t buffer[4096];
    if (::poll(&p, 1, 5000) <= 0) return std::nullopt;
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    reader_.Push(std::span(buffer, static_cast<size_t>(n)));
  }
}

std::optional<sim::Frame> DeviceClient::Request(uint8_t kind, const std::vector<uint8_t>& payload) {
  if (!Send(sim::EncodeFrame(kind, payload))) return std::nullopt;
  return Reply();
}

size_t DeviceClient::WriteAll(const std::vector<uint8_t>& data, int limitMs) {
  size_t done = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (done < data.size() && std::chrono::steady_clock::now() < end) {
    size_t chunk = std::min<size_t>(data.size() - done, 4096);
    auto reply = Request(sim::frame::kData, {data.begin() + done, data.begin() + done + chunk});
    uint32_t taken = 0;
    if (!reply || reply->kind != 'w' || !sim::ReadDword(reply->payload, &taken)) break;
    done += taken;
    if (taken < chunk) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done;
}

bool DeviceClient::Closed() {
  pollfd p{fd_, POLLIN, 0};
  uint8_t byte;
  return ::poll(&p, 1, 5000) > 0 && ::recv(fd_, &byte, 1, 0) == 0;
}

}  // namespace sim_test
