// The DACL walk of an access check: ACEs in order, a deny only taking rights not granted before it.
#include <algorithm>
#include <cctype>

#include "base/machine.h"
#include "base/utf16.h"
#include "security/security_descriptor.h"

namespace winplat::security {
namespace {

constexpr ACCESS_MASK kGenericBits = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;

ACCESS_MASK map_generic(ACCESS_MASK m, const GENERIC_MAPPING& g) {
  ACCESS_MASK out = m & ~kGenericBits;
  if (m & GENERIC_READ) out |= g.GenericRead;
  if (m & GENERIC_WRITE) out |= g.GenericWrite;
  if (m & GENERIC_EXECUTE) out |= g.GenericExecute;
  if (m & GENERIC_ALL) out |= g.GenericAll;
  return out;
}

Sid well_known(const char* text) { return *parse_sid_string(from_utf8(text)); }

std::string upper(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool in_token(const std::vector<Sid>& token, const Sid& sid) {
  return std::find(token.begin(), token.end(), sid) != token.end();
}

}  // namespace

const GENERIC_MAPPING& file_mapping() {
  static const GENERIC_MAPPING m = {0x00120089, 0x00120116, 0x001200A0, 0x001F01FF};
  return m;
}

std::vector<Sid> account_sids(std::string_view account) {
  std::string name = upper(account);
  std::vector<Sid> sids = {account_sid(account), well_known("S-1-1-0")};
  auto add = [&](const char* s) { sids.push_back(well_known(s)); };
  if (name == "SYSTEM") {
    add("S-1-5-32-544");
    add("S-1-5-11");
  } else if (name == "LOCAL SERVICE" || name == "NETWORK SERVICE") {
    add("S-1-5-6");
    add("S-1-5-11");
    add("S-1-5-32-545");
  } else if (name == "GUEST") {
    add("S-1-5-4");
    add("S-1-2-0");
    add("S-1-5-32-546");
  } else {
    add("S-1-5-4");
    add("S-1-2-0");
    add("S-1-5-11");
    add("S-1-5-32-545");
    if (machine::is_admin(account)) add("S-1-5-32-544");
  }
  return sids;
}

ACCESS_MASK granted_access(const Descriptor& d, const std::vector<Sid>& token, const GENERIC_MAPPING& mapping) {
  if (!d.dacl_present() || !d.dacl) return mapping.GenericAll | STANDARD_RIGHTS_ALL;
  const Sid owner_rights = well_known("S-1-3-4");
  bool owner_rights_ace =
      std::any_of(d.dacl->aces.begin(), d.dacl->aces.end(), [&](const Ace& a) { return a.sid == owner_rights; });
  // The owner's implicit rights come before the DACL, so no deny ACE takes them away.
  bool is_owner = d.owner && in_token(token, *d.owner);
  ACCESS_MASK granted = is_owner && !owner_rights_ace ? READ_CONTROL | WRITE_DAC : 0;
  ACCESS_MASK denied = 0;
  for (const Ace& a : d.dacl->aces) {
    bool allow = a.type == ACCESS_ALLOWED_ACE_TYPE;
    bool applies = in_token(token, a.sid) || (is_owner && a.sid == owner_rights);
    if ((!allow && a.type != ACCESS_DENIED_ACE_TYPE) || (a.flags & INHERIT_ONLY_ACE) || !applies) continue;
    ACCESS_MASK mask = map_generic(a.mask, mapping);
    if (allow)
      granted |= mask & ~denied;
    else
      denied |= mask & ~granted;
  }
  return granted;
}

bool grants(const void* sd, std::string_view account, ACCESS_MASK desired, const GENERIC_MAPPING& mapping) {
  auto d = read_descriptor(sd);
  if (!d) return false;
  ACCESS_MASK wanted = map_generic(desired & ~MAXIMUM_ALLOWED, mapping);
  ACCESS_MASK granted = granted_access(*d, account_sids(account), mapping);
  return (granted & wanted) == wanted && (wanted != 0 || granted != 0);
}

}  // namespace winplat::security
