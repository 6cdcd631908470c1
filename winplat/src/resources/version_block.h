// The VS_VERSIONINFO tree: each block is WORD wLength, WORD wValueLength, WORD wType (1 text, 0 binary),
// the NUL-terminated UTF-16 key, padding to a DWORD, the value, padding, then the child blocks, each
// DWORD-aligned. wValueLength counts characters for text values and bytes for binary ones.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace winplat::resources {

struct VersionBlock {
  size_t offset = 0;        // of the block in the resource
  size_t end = 0;           // offset + wLength
  uint16_t value_length = 0;
  uint16_t type = 0;
  std::u16string key;
  size_t value_offset = 0;  // DWORD-aligned, after the key
  size_t value_bytes = 0;   // value_length, in bytes
  size_t children = 0;      // first child's offset
};

// The block at `offset`, checked to lie within `limit` bytes of `data`.
std::optional<VersionBlock> parse_version_block(std::span<const uint8_t> data, size_t offset, size_t limit);
// Follows a "\\StringFileInfo\\041104B0\\FileVersion" style path (keys compared without case) from the
// root block; "\\" or "" is the root.
std::optional<VersionBlock> find_version_value(std::span<const uint8_t> data, std::u16string_view path);

}  // namespace winplat::resources
