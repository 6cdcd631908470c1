// Source text: files are UTF-8 (a BOM is skipped; UTF-16LE with a BOM is converted), resources store
// UTF-16.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orbrc {

std::string read_source(const std::filesystem::path& file);
std::vector<uint8_t> read_binary(const std::filesystem::path& file);
// Invalid sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view s);
std::u16string upper(std::u16string_view s);
std::string upper_ascii(std::string_view s);

}  // namespace orbrc
