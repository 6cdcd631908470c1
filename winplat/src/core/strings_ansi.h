// Text in the machine's ANSI code page, for the A functions that work on UTF-16 inside.
#pragma once
#include <string>
#include <string_view>

namespace winplat::strings {

std::u16string ansi_to_wide(std::string_view s);
std::string wide_to_ansi(std::u16string_view s);

}  // namespace winplat::strings
