#include "security/inheritance.h"

#include "base/utf16.h"

namespace winplat::security {
namespace {

constexpr BYTE kInheritBits = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE | INHERIT_ONLY_ACE;

bool is_creator_owner(const Sid& sid) { return sid == *parse_sid_string(u"S-1-3-0"); }

Ace with_flags(const Ace& a, BYTE flags) {
  Ace out = a;
  out.flags = static_cast<BYTE>((a.flags & ~kInheritBits) | flags | INHERITED_ACE);
  return out;
}

// The ACEs one folder ACE gives a new file.
void to_object(const Ace& a, const std::optional<Sid>& creator, Inherited& out) {
  if (!(a.flags & OBJECT_INHERIT_ACE)) return;
  Ace child = with_flags(a, 0);
  if (creator && is_creator_owner(a.sid)) {
    child.sid = *creator;
    out.creator_bound = true;
  }
  out.descriptor.dacl->aces.push_back(std::move(child));
}

// The ACEs one folder ACE gives a new folder: effective for it when CI, passed further unless NP; an
// OI-only ACE passes through as inherit-only, for the files below.
void to_container(const Ace& a, const std::optional<Sid>& creator, Inherited& out) {
  auto& aces = out.descriptor.dacl->aces;
  bool ci = a.flags & CONTAINER_INHERIT_ACE, oi = a.flags & OBJECT_INHERIT_ACE;
  bool propagate = !(a.flags & NO_PROPAGATE_INHERIT_ACE);
  BYTE onward = static_cast<BYTE>(a.flags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
  if (ci && is_creator_owner(a.sid)) {
    if (creator) {
      Ace mine = with_flags(a, 0);
      mine.sid = *creator;
      aces.push_back(std::move(mine));
      out.creator_bound = true;
    }
    if (propagate) aces.push_back(with_flags(a, onward | INHERIT_ONLY_ACE));
  } else if (ci) {
    aces.push_back(with_flags(a, propagate ? onward : 0));
  } else if (oi && propagate) {
    aces.push_back(with_flags(a, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE));
  }
}

}  // namespace

Inherited inherit(const Descriptor& folder, bool container, const std::optional<Sid>& creator) {
  Inherited out;
  out.descriptor.control = SE_DACL_PRESENT | SE_DACL_AUTO_INHERITED;
  out.descriptor.dacl = Acl{};
  if (folder.dacl_present() && folder.dacl)
    for (const Ace& a : folder.dacl->aces) {
      if (a.type != ACCESS_ALLOWED_ACE_TYPE && a.type != ACCESS_DENIED_ACE_TYPE) continue;
      if (container)
        to_container(a, creator, out);
      else
        to_object(a, creator, out);
    }
  out.empty = out.descriptor.dacl->aces.empty();
  return out;
}

}  // namespace winplat::security
