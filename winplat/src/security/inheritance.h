// What a new file or folder takes from the folder it is created in: the ACEs the folder marks to be
// inherited by objects (OI) or containers (CI), each marked inherited (ID).
#pragma once
#include <optional>

#include "security/security_descriptor.h"

namespace winplat::security {

struct Inherited {
  Descriptor descriptor;
  bool creator_bound = false;  // a CREATOR OWNER ACE was given the creator's SID
  bool empty = true;           // the folder passes nothing on
};

// CREATOR OWNER ACEs name `creator` in the new object when one is given (and stay inheritable in a
// new folder either way).
WINPLAT_EXPORT Inherited inherit(const Descriptor& folder, bool container, const std::optional<Sid>& creator);

}  // namespace winplat::security
