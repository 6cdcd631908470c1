// Lower-case mapping that mirrors winplat::fold_upper, for CharLower, towlower and the CRT's
// case-insensitive comparisons (which compare lower-cased text).
#pragma once
#include <windows.h>

namespace winplat::strings {

char16_t fold_lower(char16_t c);
// The lower-case form of c's case class: equal for any two characters fold_upper equates.
char16_t fold_compare(char16_t c);
// Combining marks that CharNext/CharPrev keep with the character before them.
bool is_combining(char16_t c);

}  // namespace winplat::strings
