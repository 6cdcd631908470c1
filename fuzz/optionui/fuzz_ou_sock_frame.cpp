// A listener slot receives frames from the network in whatever pieces TCP delivers. The first input
// bytes choose the frame limit and the piece sizes; the rest is the byte stream. Whatever arrives, the
// slot never receives past its buffer and delivers a request only when a valid header announced it
// and all its bytes are there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "optionui/runtime/ou_records.h"
#include "optionui/runtime/wire_checks.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr size_t kFrame = sizeof(OU_SOCK_MSG_HEADER);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  DWORD limit = 1 + ((data[0] | data[1] << 8) % 8192);
  uint8_t pieceSeed = data[2];
  std::span<const uint8_t> stream(data + 3, size - 3);

  std::vector<uint8_t> buffer(kFrame + limit);  // the slot's receive buffer, exactly sized
  DWORD state = ou::wire::kFrameHeaderState, payloadLength = 0, received = 0;
  size_t at = 0;
  while (at < stream.size()) {
    size_t room = buffer.size() - received;
    Require(room > 0);
    size_t piece = std::min<size_t>({room, stream.size() - at, 1 + (pieceSeed * (at + 7)) % 97});
    std::memcpy(buffer.data() + received, stream.data() + at, piece);
    at += piece;
    received += static_cast<DWORD>(piece);
    std::span<const uint8_t> got(buffer.data(), received);
    ou::wire::FrameStep step = ou::wire::AdvanceFrame(state, payloadLength, got, limit);
    if (step == ou::wire::FrameStep::Bad) {
      Require(received >= kFrame && !ou::wire::FrameHeaderValid(got, limit));
      return 0;  // the connection is closed
    }
    if (step == ou::wire::FrameStep::NeedMore) {
      Require(received < buffer.size());
      continue;
    }
    Require(ou::wire::FrameHeaderValid(got, limit));
    Require(payloadLength >= 1 && payloadLength <= limit && received >= kFrame + payloadLength);
    // Reply sent: whatever came behind the request is dropped and the next frame starts afresh.
    state = ou::wire::kFrameHeaderState;
    received = 0;
  }
  return 0;
}
