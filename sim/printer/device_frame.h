// The device channel of a USB port: a Unix stream socket at <machine root>/run/devices/<port> that the
// printer listens on. The port speaks first and every request gets exactly one reply. A frame is
//
//   byte 0     kind (below)
//   bytes 1-3  zero
//   bytes 4-7  payload length, little-endian, at most kMaxPayload
//   payload
//
//   request                                   reply
//   'W' job data                              'w' DWORD: bytes the printer took (0 while it cannot take any)
//   'V' vendor request {command, 0, 0}        'v' command 1: the status block (78 bytes model A, 24 model B;
//                                                 phase 1 while another connection holds the printer);
//                                                 2 take, 3 release, 4 query the exclusive session:
//                                                 {command, status}: take 0 or 1 refused, query 0 or 2
//                                                 held by another connection
//   'L' LPT status                            'l' one byte: 0x10 selected (ready), 0x08 no error,
//                                                 0x20 no tape
//   'X' soft reset                            'x' empty
//   'R' read, DWORD most bytes wanted         'r' the printer's queued answers, at most that many (may be none)
//   'S' start of a document                   's' one byte: 0, or 1 when another connection holds the printer
//   'E' end of a document                     'e' empty
//   anything else, or a malformed frame       '!' a message; a malformed frame also ends the channel
//
// At the end of every job it prints the printer keeps its status block as the answer of the connection
// that sent the job (the last job's only, until read). A TCP port reaches the same requests on a
// connection of its own that opens with kControlMagic; every other connection to the printer's TCP port
// is raw job data, and the answers come back on it. A control connection does not see the job of a
// data connection as another connection's: it is taken for the same client's side channel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

inline constexpr size_t kFrameHeaderSize = 8;
inline constexpr uint32_t kMaxPayload = 65536;
inline constexpr std::string_view kControlMagic = "ORBCTL1\n";

namespace frame {
inline constexpr uint8_t kData = 'W', kVendor = 'V', kLptStatus = 'L', kSoftReset = 'X', kRead = 'R',
                         kStartDoc = 'S', kEndDoc = 'E', kError = '!';
// The reply to a request of `kind`.
constexpr uint8_t ReplyOf(uint8_t kind) { return static_cast<uint8_t>(kind | 0x20); }
}  // namespace frame

struct Frame {
  uint8_t kind = 0;
  std::vector<uint8_t> payload;
};

std::vector<uint8_t> EncodeFrame(uint8_t kind, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeFrame(uint8_t kind, std::string_view text);
// A DWORD payload, little-endian.
std::vector<uint8_t> DwordPayload(uint32_t value);
bool ReadDword(std::span<const uint8_t> payload, uint32_t* value);

// Frames from a byte stream fed in any pieces.
class FrameReader {
 public:
  enum class Result { kNeedMore, kFrame, kBad };
  void Push(std::span<const uint8_t> bytes);
  // kBad once the header is malformed (non-zero reserved bytes, a payload over kMaxPayload); it stays bad.
  Result Next(Frame* out);

 private:
  std::vector<uint8_t> held_;
  bool bad_ = false;
};

}  // namespace sim
