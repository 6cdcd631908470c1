// A test's end of a printer device channel: frames sent and their replies read, each with a bounded wait.
#pragma once
#include <filesystem>
#include <optional>
#include <vector>

#include "printer/device_frame.h"

namespace sim_test {

class DeviceClient {
 public:
  explicit DeviceClient(const std::filesystem::path& channel);
  ~DeviceClient();
  DeviceClient(const DeviceClient&) = delete;
  DeviceClient& operator=(const DeviceClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  // Sends raw bytes (a frame or not).
  bool Send(const std::vector<uint8_t>& bytes);
  // The next reply, or nullopt when the channel ends or 5 s pass.
  std::optional<sim::Frame> Reply();
  std::optional<sim::Frame> Request(uint8_t kind, const std::vector<uint8_t>& payload = {});
  // Job data sent as the printer takes it, for at most `limitMs`; the bytes it took.
  size_t WriteAll(const std::vector<uint8_t>& data, int limitMs = 10000);
  // True when the printer has closed the channel (within 5 s).
  bool Closed();

 private:
  int fd_ = -1;
  sim::FrameReader reader_;
};

}  // namespace sim_test
