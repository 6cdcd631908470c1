// The USB port's device channel: a Unix stream socket to the printer at <machine root>/run/devices/<port>,
// connected at the first request and again after it ends.
#pragma once
#include <filesystem>
#include <mutex>

#include "common/frame_channel.h"

namespace sim::ports {

class DeviceLink : public FrameChannel {
 public:
  explicit DeviceLink(std::filesystem::path path) : path_(std::move(path)) {}
  ~DeviceLink() override;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // ERROR_DEVICE_NOT_CONNECTED when no printer listens there; ERROR_SEM_TIMEOUT when it does not answer
  // within kReplyMs of host time; ERROR_INVALID_DATA for a reply it cannot read.
  DWORD Request(uint8_t kind, std::span<const uint8_t> payload, Frame* reply) override;
  void Close();

  static constexpr int kReplyMs = 10000;

 private:
  DWORD Connect();

  std::filesystem::path path_;
  std::mutex lock_;
  int fd_ = -1;
};

}  // namespace sim::ports
