#include "registry/rights.h"

#include "base/machine.h"
#include "base/utf16.h"

namespace winplat::registry {
namespace {

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr REGSAM kReadAllowed = KEY_READ | SYNCHRONIZE;
constexpr REGSAM kAllAllowed = KEY_ALL_ACCESS | SYNCHRONIZE;

struct GenericMap {
  REGSAM generic, specific;
};
constexpr GenericMap kGeneric[] = {{GENERIC_READ, KEY_READ},
                                   {GENERIC_WRITE, KEY_WRITE},
                                   {GENERIC_EXECUTE, KEY_EXECUTE},
                                   {GENERIC_ALL, KEY_ALL_ACCESS}};

}  // namespace

bool may_write(const std::vector<std::u16string>& path) {
  machine::Identity id = machine::effective_identity();
  if (id.admin) return true;
  return path.size() >= 2 && path[0] == u"USER" && equal_nocase(path[1], from_utf8(machine::user_sid(id.user)));
}

REGSAM grant(const std::vector<std::u16string>& path, REGSAM desired) {
  REGSAM wanted = desired & ~static_cast<REGSAM>(KEY_WOW64_RES);
  for (const auto& g : kGeneric)
    if (wanted & g.generic) wanted = (wanted & ~g.generic) | g.specific;
  REGSAM allowed = may_write(path) ? kAllAllowed : kReadAllowed;
  if (wanted & MAXIMUM_ALLOWED) return allowed;
  if (wanted & kWriteRights & ~allowed) fail(ERROR_ACCESS_DENIED);
  return wanted;
}

void require(const OpenKey& key, REGSAM rights) {
  if ((key.granted & rights) != rights) fail(ERROR_ACCESS_DENIED);
}

}  // namespace winplat::registry
