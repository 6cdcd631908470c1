// UTF-16 <-> UTF-8 conversions and the case folding that Windows name comparisons use.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace winplat {

// View of a NUL-terminated UTF-16 string; empty for nullptr.
WINPLAT_EXPORT std::u16string_view wview(const WCHAR* s);
// Lossless where the input is well formed; unpaired surrogates become U+FFFD.
WINPLAT_EXPORT std::string to_utf8(std::u16string_view s);
// Invalid UTF-8 sequences become U+FFFD.
WINPLAT_EXPORT std::u16string from_utf8(std::string_view s);

// Upper-case mapping of one code unit, as Windows compares file, registry and object names: ASCII,
// Latin-1, Latin Extended-A, Greek, Cyrillic and the full-width Latin letters.
WINPLAT_EXPORT char16_t fold_upper(char16_t c);
WINPLAT_EXPORT std::u16string fold_upper(std::u16string_view s);
// Case-insensitive ordering (<0, 0, >0) by fold_upper.
WINPLAT_EXPORT int compare_nocase(std::u16string_view a, std::u16string_view b);
inline bool equal_nocase(std::u16string_view a, std::u16string_view b) { return compare_nocase(a, b) == 0; }

}  // namespace winplat
