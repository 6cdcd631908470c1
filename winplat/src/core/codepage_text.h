// Whole-string conversions for winplat's own ANSI entry points (the ...A functions): what does not
// convert becomes the code page's default character, as MultiByteToWideChar/WideCharToMultiByte do.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace winplat::codepage {

WINPLAT_EXPORT std::u16string to_wide(std::string_view text, UINT code_page = CP_ACP);
WINPLAT_EXPORT std::string to_narrow(std::u16string_view text, UINT code_page = CP_ACP);

}  // namespace winplat::codepage
