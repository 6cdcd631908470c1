// A TCP port's two connections to the printer through the machine's network: the raw data connection of
// a document (job data out, the printer's answers back) and a control connection, opened with
// kControlMagic, for the printer-class control codes.
#pragma once
#include <winsplp.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "common/frame_channel.h"

namespace sim::ports {

struct TcpAddress {
  std::string address;  // dotted IPv4
  uint16_t port = 9100;
};

class TcpData {
 public:
  explicit TcpData(TcpAddress to) : to_(std::move(to)) {}
  ~TcpData() { Close(); }
  TcpData(const TcpData&) = delete;
  TcpData& operator=(const TcpData&) = delete;

  // ERROR_DEVICE_NOT_CONNECTED when nothing answers at the address.
  DWORD Open();
  bool open() const { return socket_ != kNone; }
  // Sends until all went or `budgetMs` passed: ERROR_SUCCESS with the count (maybe short), ERROR_TIMEOUT
  // when nothing went.
  DWORD Send(const uint8_t* data, DWORD size, uint64_t budgetMs, DWORD* sent);
  // What has arrived, waiting at most `budgetMs` for the first byte (0: not at all).
  DWORD Receive(uint8_t* data, DWORD size, uint64_t budgetMs, DWORD* got);
  void Close();

 private:
  static constexpr uintptr_t kNone = ~uintptr_t{0};
  TcpAddress to_;
  uintptr_t socket_ = kNone;
};

class TcpControl : public FrameChannel {
 public:
  explicit TcpControl(TcpAddress to) : to_(std::move(to)) {}
  ~TcpControl() override { Close(); }
  TcpControl(const TcpControl&) = delete;
  TcpControl& operator=(const TcpControl&) = delete;

  DWORD Request(uint8_t kind, std::span<const uint8_t> payload, Frame* reply) override;
  void Close();

  static constexpr DWORD kReplyMs = 10000;

 private:
  DWORD Open();
  TcpAddress to_;
  std::mutex lock_;
  uintptr_t socket_ = ~uintptr_t{0};
};

}  // namespace sim::ports
