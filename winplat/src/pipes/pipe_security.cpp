#include "pipes/pipe_security.h"

#include "base/utf16.h"
#include "pipes/shared_pipe.h"
#include "security/security_descriptor.h"

namespace winplat::pipes {
namespace {

namespace sec = winplat::security;

sec::Ace allow(const sec::Sid& sid, ACCESS_MASK mask) { return sec::Ace{ACCESS_ALLOWED_ACE_TYPE, 0, mask, sid, {}}; }

sec::Sid well_known(const char16_t* text) { return *sec::parse_sid_string(text); }

sec::Descriptor default_descriptor(std::string_view creator) {
  sec::Descriptor d;
  d.control = SE_DACL_PRESENT;
  d.owner = sec::account_sid(creator);
  sec::Acl acl;
  acl.aces = {allow(well_known(u"S-1-5-18"), FILE_ALL_ACCESS),                                     // LocalSystem
              allow(well_known(u"S-1-5-32-544"), FILE_ALL_ACCESS),                                 // Administrators
              allow(*d.owner, FILE_ALL_ACCESS), allow(well_known(u"S-1-1-0"), FILE_GENERIC_READ),  // Everyone
              allow(well_known(u"S-1-5-7"), FILE_GENERIC_READ)};                                   // Anonymous
  d.dacl = std::move(acl);
  return d;
}

}  // namespace

DWORD pipe_descriptor(const SECURITY_ATTRIBUTES* attributes, std::string_view creator, std::vector<BYTE>& out) {
  std::optional<sec::Descriptor> d;
  if (attributes && attributes->lpSecurityDescriptor) {
    d = sec::read_descriptor(attributes->lpSecurityDescriptor);
    if (!d) return ERROR_INVALID_SECURITY_DESCR;
  } else {
    d = default_descriptor(creator);
  }
  out = sec::to_self_relative(*d);
  if (out.empty() || out.size() > kMaxDescriptor) return ERROR_INVALID_SECURITY_DESCR;
  return ERROR_SUCCESS;
}

bool may_open(std::span<const BYTE> descriptor, std::string_view account, DWORD access) {
  if (access == 0) return true;  // nothing asked, nothing to grant
  if (descriptor.empty()) return false;
  return sec::grants(descriptor.data(), account, access, sec::file_mapping());
}

}  // namespace winplat::pipes
