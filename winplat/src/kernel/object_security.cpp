#include "kernel/object_security.h"

#include "base/handles.h"
#include "base/machine.h"
#include "security/security_descriptor.h"

namespace winplat::kernel::object_security {
namespace {

namespace sec = winplat::security;

constexpr ACCESS_MASK kGenericBits = GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL;
constexpr ACCESS_MASK kQueryState = 0x0001;  // of events, mutexes and semaphores alike

const GENERIC_MAPPING& mapping(shared::Kind kind) {
  static const GENERIC_MAPPING event = {STANDARD_RIGHTS_READ | kQueryState, STANDARD_RIGHTS_WRITE | EVENT_MODIFY_STATE,
                                        STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE, EVENT_ALL_ACCESS};
  static const GENERIC_MAPPING mutex = {STANDARD_RIGHTS_READ | kQueryState, STANDARD_RIGHTS_WRITE,
                                        STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE, MUTEX_ALL_ACCESS};
  static const GENERIC_MAPPING semaphore = {STANDARD_RIGHTS_READ | kQueryState,
                                            STANDARD_RIGHTS_WRITE | SEMAPHORE_MODIFY_STATE,
                                            STANDARD_RIGHTS_EXECUTE | SYNCHRONIZE, SEMAPHORE_ALL_ACCESS};
  return kind == shared::Kind::kMutex ? mutex : kind == shared::Kind::kSemaphore ? semaphore : event;
}

sec::Ace allow(const sec::Sid& sid, ACCESS_MASK mask) { return sec::Ace{ACCESS_ALLOWED_ACE_TYPE, 0, mask, sid, {}}; }

sec::Descriptor default_descriptor(const std::string& creator) {
  sec::Descriptor d;
  d.control = SE_DACL_PRESENT;
  d.owner = sec::account_sid(creator);
  sec::Acl acl;
  acl.aces = {allow(*d.owner, GENERIC_ALL), allow(*sec::parse_sid_string(u"S-1-5-18"), GENERIC_ALL),  // SYSTEM
              allow(*sec::parse_sid_string(u"S-1-5-32-544"), GENERIC_ALL)};                           // Administrators
  d.dacl = std::move(acl);
  return d;
}

}  // namespace

ACCESS_MASK map_desired(shared::Kind kind, ACCESS_MASK desired) {
  const GENERIC_MAPPING& g = mapping(kind);
  ACCESS_MASK out = desired & ~kGenericBits;
  if (desired & GENERIC_READ) out |= g.GenericRead;
  if (desired & GENERIC_WRITE) out |= g.GenericWrite;
  if (desired & GENERIC_EXECUTE) out |= g.GenericExecute;
  if (desired & GENERIC_ALL) out |= g.GenericAll;
  return out;
}

ACCESS_MASK creator_access(shared::Kind kind, ACCESS_MASK desired) {
  ACCESS_MASK mapped = map_desired(kind, desired);
  return mapped & MAXIMUM_ALLOWED ? mapping(kind).GenericAll : mapped;
}

DWORD object_descriptor(const SECURITY_ATTRIBUTES* attributes, std::vector<BYTE>& out) {
  std::optional<sec::Descriptor> d;
  if (attributes && attributes->lpSecurityDescriptor) {
    d = sec::read_descriptor(attributes->lpSecurityDescriptor);
    if (!d) return ERROR_INVALID_SECURITY_DESCR;
    if (!d->owner) d->owner = sec::account_sid(machine::effective_identity().user);  // the creator owns what it made
  } else {
    d = default_descriptor(machine::effective_identity().user);
  }
  out = sec::to_self_relative(*d);
  if (out.empty() || out.size() > shared::kMaxDescriptor) return ERROR_INVALID_SECURITY_DESCR;
  return ERROR_SUCCESS;
}

std::vector<sec::Sid> caller_sids() { return sec::account_sids(machine::effective_identity().user); }

DWORD check_open(std::span<const BYTE> descriptor, shared::Kind kind, ACCESS_MASK desired,
                 const std::vector<sec::Sid>& caller, ACCESS_MASK& granted) {
  if (descriptor.empty()) return ERROR_ACCESS_DENIED;
  auto d = sec::read_descriptor(descriptor.data());
  if (!d) return ERROR_ACCESS_DENIED;
  ACCESS_MASK allowed = sec::granted_access(*d, caller, mapping(kind));
  ACCESS_MASK wanted = map_desired(kind, desired);
  if (wanted & MAXIMUM_ALLOWED) {
    granted = allowed;
    return allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }
  if ((allowed & wanted) != wanted) return ERROR_ACCESS_DENIED;
  granted = wanted;
  return ERROR_SUCCESS;
}

bool handle_allows(HANDLE h, ACCESS_MASK rights) { return (handle_access(h) & rights) == rights; }

}  // namespace winplat::kernel::object_security
