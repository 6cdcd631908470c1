#include "printer/device_frame.h"

namespace sim {

std::vector<uint8_t> EncodeFrame(uint8_t kind, std::span<const uint8_t> payload) {
  std::vector<uint8_t> out(kFrameHeaderSize, 0);
  out[0] = kind;
  uint32_t n = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(n >> (8 * i));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> EncodeFrame(uint8_t kind, std::string_view text) {
  return EncodeFrame(kind, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> DwordPayload(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

bool ReadDword(std::span<const uint8_t> payload, uint32_t* value) {
  if (payload.size() != 4) return false;
  *value = payload[0] | payload[1] << 8 | payload[2] << 16 | static_cast<uint32_t>(payload[3]) << 24;
  return true;
}

void FrameReader::Push(std::span<const uint8_t> bytes) {
  if (!bad_) held_.insert(held_.end(), bytes.begin(), bytes.end());
}

FrameReader::Result FrameReader::Next(Frame* out) {
  if (bad_) return Result::kBad;
  if (held_.size() < kFrameHeaderSize) return Result::kNeedMore;
  uint32_t length = 0;
  ReadDword(std::span(held_).subspan(4, 4), &length);
  if (held_[1] || held_[2] || held_[3] || length > kMaxPayload) {
    bad_ = true;
    held_.clear();
    return Result::kBad;
  }
  if (held_.size() < kFrameHeaderSize + length) return Result::kNeedMore;
  out->kind = held_[0];
  out->payload.assign(held_.begin() + kFrameHeaderSize, held_.begin() + kFrameHeaderSize + length);
  held_.erase(held_.begin(), held_.begin() + kFrameHeaderSize + length);
  return Result::kFrame;
}

}  // namespace sim
