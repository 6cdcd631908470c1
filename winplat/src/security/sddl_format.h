// The string form of a descriptor, as ConvertSecurityDescriptorToStringSecurityDescriptor writes it:
// two-letter names for well-known SIDs and rights, hex for other masks.
#pragma once
#include <string>

#include "security/security_descriptor.h"

namespace winplat::security {

WINPLAT_EXPORT std::u16string to_sddl(const Descriptor& d);

}  // namespace winplat::security
