// Security descriptors as winplat keeps and checks them: the parsed model, its self-relative bytes, and
// the access check that later users (pipes, named objects) ask whether an account may do something.
#pragma once
#include <windows.h>
#include <winplat/api/security.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "security/sid.h"

namespace winplat::security {

struct Ace {
  BYTE type = ACCESS_ALLOWED_ACE_TYPE;
  BYTE flags = 0;
  ACCESS_MASK mask = 0;
  Sid sid;
  std::vector<BYTE> opaque;  // the body after the header of a type without mask and SID layout
  bool operator==(const Ace&) const = default;
};

struct Acl {
  BYTE revision = ACL_REVISION;
  std::vector<Ace> aces;
  bool operator==(const Acl&) const = default;
};

struct Descriptor {
  SECURITY_DESCRIPTOR_CONTROL control = 0;  // SE_* bits; SE_SELF_RELATIVE is a matter of layout
  std::optional<Sid> owner;
  std::optional<Sid> group;
  std::optional<Acl> sacl;
  std::optional<Acl> dacl;  // nullopt with SE_DACL_PRESENT: the NULL DACL, which grants everything

  bool dacl_present() const { return (control & SE_DACL_PRESENT) != 0; }
};

// Bytes of an ACL or of a whole self-relative descriptor; each part is a multiple of 4.
size_t acl_size(const Acl& acl);
WINPLAT_EXPORT size_t self_relative_size(const Descriptor& d);
// The self-relative layout: header, SACL, DACL, owner, group. Empty when a part exceeds 64 KiB.
WINPLAT_EXPORT std::vector<BYTE> to_self_relative(const Descriptor& d);
// Either layout; nullopt when the revision or any part is not valid.
WINPLAT_EXPORT std::optional<Descriptor> read_descriptor(const void* sd);
// A self-relative descriptor held in `bytes` (one winplat stored): nullopt also when a part would lie
// beyond them.
std::optional<Descriptor> read_self_relative(std::span<const BYTE> bytes);
std::optional<Acl> read_acl(const BYTE* p, size_t limit);
// The length Windows reports: the header of the descriptor's own layout and every part it refers to.
size_t reported_length(const void* sd);

// The SIDs in the token of a machine account: the account, Everyone, the logon groups and its local
// groups (Administrators for an administrator; Guests for Guest, who is not an authenticated user).
WINPLAT_EXPORT std::vector<Sid> account_sids(std::string_view account);
// What the DACL grants the token (generic rights mapped; the owner may always read and change the DACL).
WINPLAT_EXPORT ACCESS_MASK granted_access(const Descriptor& d, const std::vector<Sid>& token,
                                          const GENERIC_MAPPING& mapping);
// Whether the descriptor grants `account` every right of `desired` (generic rights mapped).
WINPLAT_EXPORT bool grants(const void* sd, std::string_view account, ACCESS_MASK desired,
                           const GENERIC_MAPPING& mapping);
// The mapping of files and pipes.
WINPLAT_EXPORT const GENERIC_MAPPING& file_mapping();

}  // namespace winplat::security
