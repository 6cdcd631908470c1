#include "resources/version_block.h"

#include "base/utf16.h"
#include "resources/resource_blob.h"

namespace winplat::resources {
namespace {

constexpr size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

std::optional<VersionBlock> parse_version_block(std::span<const uint8_t> data, size_t offset, size_t limit) {
  limit = std::min(limit, data.size());
  if (offset + 6 > limit) return std::nullopt;
  const uint8_t* p = data.data();
  VersionBlock b;
  b.offset = offset;
  size_t length = rsrc::get16(p + offset);
  if (length < 6 || offset + length > limit) return std::nullopt;
  b.end = offset + length;
  b.value_length = rsrc::get16(p + offset + 2);
  b.type = rsrc::get16(p + offset + 4);
  size_t pos = offset + 6;
  for (;; pos += 2) {
    if (pos + 2 > b.end) return std::nullopt;
    char16_t c = rsrc::get16(p + pos);
    if (c == 0) break;
    b.key.push_back(c);
  }
  b.value_offset = align4(pos + 2);
  b.value_bytes = b.type == 1 ? size_t(b.value_length) * 2 : b.value_length;
  if (b.value_offset + b.value_bytes > b.end) {
    if (b.value_length != 0) return std::nullopt;
    b.value_offset = b.end;
  }
  b.children = align4(b.value_offset + b.value_bytes);
  return b;
}

std::optional<VersionBlock> find_version_value(std::span<const uint8_t> data, std::u16string_view path) {
  auto block = parse_version_block(data, 0, data.size());
  size_t i = 0;
  while (block && i < path.size()) {
    if (path[i] == u'\\') {
      ++i;
      continue;
    }
    size_t j = path.find(u'\\', i);
    if (j == std::u16string_view::npos) j = path.size();
    std::u16string_view want = path.substr(i, j - i);
    i = j;
    std::optional<VersionBlock> next;
    for (size_t at = block->children; at < block->end;) {
      auto child = parse_version_block(data, at, block->end);
      if (!child) break;
      if (equal_nocase(child->key, want)) {
        next = child;
        break;
      }
      at = align4(child->end);
    }
    block = next;
  }
  return block;
}

}  // namespace winplat::resources
