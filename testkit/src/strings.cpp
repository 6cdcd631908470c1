#include "testkit/strings.h"

#include <algorithm>
#include <cstdio>

namespace testkit {

std::u16string u16(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t c;
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string u8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string hex_dump(std::span<const uint8_t> bytes) {
  std::string out;
  char line[32];
  for (size_t row = 0; row < bytes.size(); row += 16) {
    std::snprintf(line, sizeof line, "%06zx:", row);
    out += line;
    for (size_t i = row; i < std::min(row + 16, bytes.size()); ++i) {
      std::snprintf(line, sizeof line, " %02x", bytes[i]);
      out += line;
    }
    out += '\n';
  }
  return out;
}

::testing::AssertionResult BytesEqual(std::span<const uint8_t> expected, std::span<const uint8_t> actual) {
  size_t n = std::min(expected.size(), actual.size());
  size_t diff = std::mismatch(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n), actual.begin()).first -
                expected.begin();
  if (diff == n && expected.size() == actual.size()) return ::testing::AssertionSuccess();
  size_t from = diff >= 32 ? (diff - 32) & ~size_t{15} : 0;
  auto window = [&](std::span<const uint8_t> b) {
    if (from >= b.size()) return std::string("(ends before)\n");
    return hex_dump(b.subspan(from, std::min<size_t>(96, b.size() - from)));
  };
  return ::testing::AssertionFailure() << "first difference at offset " << diff << " (expected " << expected.size()
                                       << " bytes, got " << actual.size() << ")\nexpected from offset " << from
                                       << ":\n" << window(expected) << "actual:\n" << window(actual);
}

}  // namespace testkit
