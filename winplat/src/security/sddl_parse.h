// Security descriptor strings (revision 1): "O:<sid>G:<sid>D:<flags>(ace)...S:<flags>(ace)...".
#pragma once
#include <optional>
#include <string_view>

#include "security/security_descriptor.h"

namespace winplat::security {

// nullopt for any malformed part (the caller reports ERROR_INVALID_PARAMETER).
WINPLAT_EXPORT std::optional<Descriptor> parse_sddl(std::u16string_view text);

}  // namespace winplat::security
