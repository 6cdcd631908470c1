// The agent's text patterns: a substring when the pattern has no wildcard, else '*' and '?' over the
// whole text; both without case.
#pragma once
#include <string_view>

namespace winplat::ui_agent {

bool pattern_matches(std::u16string_view pattern, std::u16string_view text);

}  // namespace winplat::ui_agent
