#include "printer/stream_parser.h"

namespace sim {
namespace {

constexpr uint8_t kEsc = 0x1B, kBrace = 0x7B, kClose = 0x7D, kRaster = 0x2E;
constexpr uint8_t kFormFeed = 0x0C, kVerticalTab = 0x0B;

struct KnownCommand {
  uint8_t command;
  int params;
};
constexpr KnownCommand kKnown[] = {
    {'C', 4}, {'X', 1}, {'Y', 1}, {'Z', 1}, {'v', 1}, {'D', 1}, {'l', 2}, {'s', 1}, {'y', 0},
    {'o', 2}, {'G', 0}, {'N', 1}, {'L', 4}, {'T', 2}, {'@', 0}, {'J', 1}, {'U', 1}, {'+', 1},
};

size_t U16(const std::vector<uint8_t>& d, size_t at) { return d[at] | (d[at + 1] << 8); }

}  // namespace

int KnownParameterCount(uint8_t command) {
  for (const KnownCommand& k : kKnown)
    if (k.command == command) return k.params;
  return -1;
}

void StreamParser::Reset() {
  held_.clear();
  want_ = 0;
  skip_ = 0;
  error_ = StreamError::kNone;
}

bool StreamParser::Fail(StreamError e) {
  error_ = e;
  held_.clear();
  want_ = 0;
  return false;
}

bool StreamParser::Idle(uint8_t byte) {
  switch (byte) {
    case 0x00: return true;  // padding
    case kFormFeed: events_.PageEnd(); return true;
    case kVerticalTab: events_.CutMark(); return true;
    case kEsc: held_.push_back(byte); return true;
    default: return Fail(StreamError::kBadByte);
  }
}

bool StreamParser::Push(uint8_t byte) {
  if (error_ != StreamError::kNone) return false;
  if (held_.empty()) {
    if (skip_) {
      --skip_;
      return true;
    }
    return Idle(byte);
  }
  held_.push_back(byte);
  size_t n = held_.size();
  if (n == 2 && byte != kBrace && byte != kRaster) return Fail(StreamError::kBadByte);
  if (held_[1] == kRaster) {
    if (n == 8 && !Raster()) return false;
  } else if (n == 4) {
    uint8_t count = held_[2], command = held_[3];
    if (command == kBrace) {
      if (count != static_cast<uint8_t>(model_.headerSize - 3)) return Fail(StreamError::kBadCount);
      want_ = model_.headerSize;
    } else {
      int params = KnownParameterCount(command);
      if (count < 3 || (params >= 0 && count != params + 3)) return Fail(StreamError::kBadCount);
      want_ = 3u + count;
    }
  }
  if (want_ && n == want_) return held_[1] == kRaster ? Raster() : held_[3] == kBrace ? Header() : CommandPacket();
  return true;
}

bool StreamParser::CommandPacket() {
  size_t n = held_.size();
  if (held_[n - 1] != kClose) return Fail(StreamError::kNoBrace);
  uint8_t sum = 0;
  for (size_t i = 3; i < n - 2; ++i) sum = static_cast<uint8_t>(sum + held_[i]);
  if (sum != held_[n - 2]) return Fail(StreamError::kBadChecksum);
  std::vector<uint8_t> packet;
  packet.swap(held_);
  want_ = 0;
  events_.Packet(packet[3], std::span<const uint8_t>(packet).subspan(4, n - 6));
  return true;
}

bool StreamParser::Header() {
  size_t n = held_.size();
  if (held_[n - 1] != kClose) return Fail(StreamError::kNoBrace);
  uint8_t sum = kBrace;
  for (size_t i = 4; i < n - 2; ++i) sum = static_cast<uint8_t>(sum + held_[i]);
  if (sum != held_[n - 2]) return Fail(StreamError::kBadChecksum);
  std::vector<uint8_t> header;
  header.swap(held_);
  want_ = 0;
  skip_ = U16(header, 30);
  events_.JobHeader(header);
  return true;
}

// Called with the 8-byte line header, then again with the whole block.
bool StreamParser::Raster() {
  size_t dots = U16(held_, 6), lines = held_[5];
  if (held_.size() == 8) {
    if (held_[2] != 0 || lines == 0) return Fail(StreamError::kBadRaster);
    if (dots > static_cast<size_t>(events_.PrintableDots())) return Fail(StreamError::kLineTooWide);
    want_ = 8 + (dots + 7) / 8 * lines;
    if (want_ > maxBlock_) return Fail(StreamError::kBadRaster);
    if (want_ > 8) return true;
  }
  std::vector<uint8_t> block;
  block.swap(held_);
  want_ = 0;
  size_t bytes = (dots + 7) / 8;
  for (size_t i = 0; i < lines; ++i)
    events_.RasterLine(static_cast<int>(dots), std::span<const uint8_t>(block).subspan(8 + i * bytes, bytes));
  return true;
}

}  // namespace sim
