// The receiving side of one pipe end: bytes taken from the socket, cut into messages at the frame
// headers, and the read rules of Windows on top. Message read mode hands out one message at a time
// (a buffer smaller than the message gets ERROR_MORE_DATA and the rest on the next reads); byte read
// mode reads across message boundaries. Only what arrived is kept, never a length a peer announced.
#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace winplat::pipes {

struct ReadResult {
  DWORD error = ERROR_SUCCESS;  // or ERROR_MORE_DATA: the message goes on
  DWORD bytes = 0;
};

struct PeekResult {
  DWORD copied = 0;
  DWORD available = 0;  // every byte received and not yet read
  DWORD left_this_message = 0;
};

class Inbound {
 public:
  void feed(const uint8_t* data, size_t length);

  // nullopt: not enough has arrived to complete this read yet.
  std::optional<ReadResult> read_message(uint8_t* out, DWORD length);
  std::optional<ReadResult> read_bytes(uint8_t* out, DWORD length);
  // For message-type pipes only the current message is looked at.
  PeekResult peek(uint8_t* out, DWORD length, bool message_type) const;

  enum class First { kWaiting, kReady, kTooLong };
  // Takes the first message whole if it is at most `limit` bytes (the handshake).
  First take_first(std::vector<uint8_t>& out, size_t limit);

  bool empty() const { return messages_.empty(); }
  void clear();

 private:
  struct Message {
    uint32_t total = 0;
    std::vector<uint8_t> data;  // received so far
    size_t taken = 0;           // handed to reads
    bool complete() const { return data.size() == total; }
    size_t available() const { return data.size() - taken; }
  };

  void drop_finished_front();

  std::deque<Message> messages_;
  uint8_t header_[4] = {};
  size_t header_have_ = 0;
};

}  // namespace winplat::pipes
