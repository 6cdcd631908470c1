// Bounds-checked little-endian access to bytes that came from outside: a field that does not lie
// wholly inside the bytes reads as absent, never past the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ou::wire {

inline std::optional<uint32_t> ReadU32(std::span<const uint8_t> bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

inline bool WriteU32(std::span<uint8_t> bytes, size_t offset, uint32_t value) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return false;
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}

// The u32 at offset equals `expected`; false when it is absent.
inline bool U32Is(std::span<const uint8_t> bytes, size_t offset, uint32_t expected) {
  auto v = ReadU32(bytes, offset);
  return v && *v == expected;
}

}  // namespace ou::wire
