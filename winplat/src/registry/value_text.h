// String values as the reading helpers hand them out: expanded, and terminated even when stored without
// their NUL.
#pragma once
#include "registry/store.h"

namespace winplat::registry {

// %variables% of the process's Windows environment replaced; unknown ones kept as they are.
std::u16string expand_environment(std::u16string_view text);
// REG_EXPAND_SZ text with its %variables% expanded, as a terminated REG_SZ.
Value expanded(const Value& v);
// REG_SZ and REG_EXPAND_SZ end with a NUL, REG_MULTI_SZ with two (a lone NUL is the empty list).
void terminate_strings(Value& v);
// The value's text up to its first NUL.
std::u16string value_string(const Value& v);

}  // namespace winplat::registry
