// The values each printer answers to bidi requests, kept per process.
#pragma once
#include <winplat/bidi_control.h>

#include <optional>
#include <string_view>

namespace winplat::bidi {

// The printer's values whose schema begins with `below` (all for an empty one), in their order.
std::vector<BidiValue> values_below(std::u16string_view printer, std::u16string_view below);
std::optional<BidiValue> value_of(std::u16string_view printer, std::u16string_view schema);

}  // namespace winplat::bidi
