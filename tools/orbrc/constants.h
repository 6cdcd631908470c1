// The platform constants a resource script may name without including anything: window, dialog and
// control styles, dialog button ids, version-information values and language ids, with their Windows
// values. This table is the only place the resource compiler keeps them.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace orbrc {

std::optional<int64_t> platform_constant(std::string_view name);

}  // namespace orbrc
