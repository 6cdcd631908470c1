#include "printer/received_log.h"

#include <fstream>
#include <iterator>

namespace sim {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[at + static_cast<size_t>(i)];
  return v;
}

}  // namespace

ReceivedLog::~ReceivedLog() {
  if (file_) std::fclose(file_);
}

bool ReceivedLog::Open(const std::string& path) {
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "ab");
  return file_ != nullptr;
}

void ReceivedLog::Record(ReceivedKind kind, uint32_t offered, std::span<const uint8_t> taken) {
  if (!file_) return;
  std::vector<uint8_t> record{static_cast<uint8_t>(kind)};
  PutU32(record, offered);
  PutU32(record, static_cast<uint32_t>(taken.size()));
  record.insert(record.end(), taken.begin(), taken.end());
  std::lock_guard g(lock_);
  std::fwrite(record.data(), 1, record.size(), file_);
  std::fflush(file_);
}

std::vector<ReceivedEvent> ReadReceivedLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<ReceivedEvent> events;
  for (size_t at = 0; at + 9 <= bytes.size();) {
    uint32_t length = GetU32(bytes, at + 5);
    if (bytes.size() - at - 9 < length) break;
    ReceivedEvent e;
    e.kind = static_cast<ReceivedKind>(bytes[at]);
    e.offered = GetU32(bytes, at + 1);
    e.taken.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 9),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + 9 + length));
    events.push_back(std::move(e));
    at += 9 + length;
  }
  return events;
}

}  // namespace sim
