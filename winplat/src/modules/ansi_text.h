// ANSI (CP_ACP) text of the A functions, converted as the code-page functions convert it.
#pragma once
#include <string>
#include <string_view>

namespace winplat::modules {

std::u16string ansi_to_wide(const char* text);
std::string wide_to_ansi(std::u16string_view text);

}  // namespace winplat::modules
