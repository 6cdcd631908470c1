// REG_MULTI_SZ lists: strings each ending with a NUL, the list ending with an empty string.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace winplat {

// What an empty string inside counted data means.
enum class EmptyString {
  kEndsList,  // the list's terminator: what follows is not read
  kIsItem,    // an item (a deletion's target in the pending renames); the list ends with the data
};

// The strings of a NUL-terminated list in memory; nullptr is the empty list.
WINPLAT_EXPORT std::vector<std::u16string> split_multi_sz(const WCHAR* list);
// The strings of stored data, which may lack its terminators.
WINPLAT_EXPORT std::vector<std::u16string> split_multi_sz(std::u16string_view data, EmptyString empty);
// Each item and its NUL, then the list's NUL.
WINPLAT_EXPORT std::u16string join_multi_sz(const std::vector<std::u16string>& items);

}  // namespace winplat
