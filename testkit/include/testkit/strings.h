// Text and byte helpers for tests: UTF-16 from UTF-8 literals, and byte comparisons that show a hex dump.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace testkit {

std::u16string u16(std::string_view utf8);
std::string u8(std::u16string_view utf16);

// Hex dump in rows of 16, with offsets, for failure messages.
std::string hex_dump(std::span<const uint8_t> bytes);
// Equal bytes, or a failure that shows the first difference and both dumps around it.
::testing::AssertionResult BytesEqual(std::span<const uint8_t> expected, std::span<const uint8_t> actual);

}  // namespace testkit
