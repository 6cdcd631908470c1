// File-name patterns as FindFirstFile reads them. Windows turns the pattern into its DOS wildcard form
// before matching: '?' matches one character but none at a dot or at the end of the name, a '*' before
// a '.' stops at the name's last dot, and a '.' before '?', '*' or the end also matches the end of a
// name without extension. So "*.*" matches every name (with or without a dot), "*." only names
// without one, and "name?.txt" also matches "name.txt". Letters compare without case unless asked.
#pragma once
#include <string_view>

namespace winplat::files {

bool wildcard_match(std::u16string_view pattern, std::u16string_view name, bool case_sensitive = false);
bool has_wildcards(std::u16string_view pattern);

}  // namespace winplat::files
