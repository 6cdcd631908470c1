/*
 * Converts between UTF-8 and UTF-16 for tests and compares byte sequences, showing a hex dump of
 * both sides around the first difference.
 */
#include "testkit/strings.h"

#include <algorithm>
#include <cstdio>

#include "base/utf16.h"

namespace testkit {

std::u16string u16(std::string_view s) { return winplat::from_utf8(s); }

std::string u8(std::u16string_view s) { return winplat::to_utf8(s); }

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
  // The search stops at the shorter length, so when one side is only longer, `diff` is that
  // shorter length and the size check decides.
  size_t diff = std::mismatch(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(n), actual.begin()).first -
                expected.begin();
  if (diff == n && expected.size() == actual.size()) return ::testing::AssertionSuccess();
  // Starts at least 32 bytes before the difference, on a multiple of 16: for offset 100, 68 is
  // rounded down to 64. The dump's row labels count from this point, not from the start of the
  // data.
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
