// The two string orders Windows offers: linguistic (CompareString, lstrcmp) and ordinal.
#pragma once
#include <windows.h>

#include <string_view>

namespace winplat::strings {

// <0, 0 or >0. The linguistic order is a compact model of the default sort: symbols before digits
// before letters, letters without case first, then lower case before upper case; in word sort
// (no SORT_STRINGSORT) hyphens and apostrophes count only when all else is equal.
int compare_linguistic(std::u16string_view a, std::u16string_view b, DWORD flags);
// Code-unit order; ignore_case compares upper-case forms, as CompareStringOrdinal does.
int compare_ordinal(std::u16string_view a, std::u16string_view b, bool ignore_case);

}  // namespace winplat::strings
