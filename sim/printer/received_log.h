// What the printer's channels were handed, in order, for tests of the senders above it: every data write
// with the bytes offered and the count taken, and the start and end of each document and each soft
// reset. One binary file, appended as things arrive: per event a kind byte, the offered length and the
// taken length (32-bit little-endian), then the taken bytes of a data write.
#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace sim {

enum class ReceivedKind : uint8_t { kData = 'W', kStartDoc = 'S', kEndDoc = 'E', kSoftReset = 'X' };

struct ReceivedEvent {
  ReceivedKind kind = ReceivedKind::kData;
  uint32_t offered = 0;        // bytes in the write (data only)
  std::vector<uint8_t> taken;  // the bytes the printer took of it
};

class ReceivedLog {
 public:
  ReceivedLog() = default;
  ~ReceivedLog();
  ReceivedLog(const ReceivedLog&) = delete;
  ReceivedLog& operator=(const ReceivedLog&) = delete;

  // false when the file cannot be made; an empty path records nothing.
  bool Open(const std::string& path);
  void Record(ReceivedKind kind, uint32_t offered, std::span<const uint8_t> taken);

 private:
  std::mutex lock_;
  std::FILE* file_ = nullptr;
};

// The events of a log file; a torn last record is left out.
std::vector<ReceivedEvent> ReadReceivedLog(const std::string& path);

}  // namespace sim
