#include <cstring>
#include <span>

#include "security/security_descriptor.h"

namespace winplat::security {
namespace {

constexpr size_t kMaxPart = 0xFFFF;
constexpr size_t kAceHead = sizeof(ACE_HEADER);
constexpr size_t kMaskAndSid = 4;  // the mask; the SID follows

// Types laid out as header, mask, SID.
bool has_mask_and_sid(BYTE type) {
  return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE || type == SYSTEM_AUDIT_ACE_TYPE ||
         type == SYSTEM_ALARM_ACE_TYPE || type == SYSTEM_MANDATORY_LABEL_ACE_TYPE;
}

size_t ace_size(const Ace& a) {
  return kAceHead + (has_mask_and_sid(a.type) ? kMaskAndSid + a.sid.size() : a.opaque.size());
}

void put16(BYTE* p, size_t v) {
  WORD w = static_cast<WORD>(v);
  std::memcpy(p, &w, 2);
}

void put32(BYTE* p, size_t v) {
  DWORD d = static_cast<DWORD>(v);
  std::memcpy(p, &d, 4);
}

WORD get16(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}

DWORD get32(const BYTE* p) {
  DWORD d;
  std::memcpy(&d, p, 4);
  return d;
}

void write_acl(const Acl& acl, BYTE* out) {
  out[0] = acl.revision;
  out[1] = 0;
  put16(out + 2, acl_size(acl));
  put16(out + 4, acl.aces.size());
  put16(out + 6, 0);
  BYTE* at = out + sizeof(ACL);
  for (const Ace& a : acl.aces) {
    at[0] = a.type;
    at[1] = a.flags;
    put16(at + 2, ace_size(a));
    if (has_mask_and_sid(a.type)) {
      put32(at + 4, a.mask);
      a.sid.write(at + 8);
    } else if (!a.opaque.empty()) {
      std::memcpy(at + 4, a.opaque.data(), a.opaque.size());
    }
    at += ace_size(a);
  }
}

std::optional<Ace> read_ace(const BYTE* p, size_t size) {
  Ace a;
  a.type = p[0];
  a.flags = p[1];
  if (!has_mask_and_sid(a.type)) {
    a.opaque.assign(p + kAceHead, p + size);
    return a;
  }
  if (size < kAceHead + kMaskAndSid + 8) return std::nullopt;
  a.mask = get32(p + 4);
  auto sid = read_sid(p + 8, size - 8);
  if (!sid) return std::nullopt;
  a.sid = *sid;
  return a;
}

// A part of an absolute descriptor: the pointer; of a self-relative one: the offset from the start.
const BYTE* part(const BYTE* sd, bool relative, size_t index) {
  if (relative) {
    DWORD offset = get32(sd + 4 + 4 * index);
    return offset ? sd + offset : nullptr;
  }
  const BYTE* ptr;
  std::memcpy(&ptr, sd + 8 + 8 * index, sizeof ptr);
  return ptr;
}

enum Part { kOwner, kGroup, kSacl, kDacl };

}  // namespace

size_t acl_size(const Acl& acl) {
  size_t n = sizeof(ACL);
  for (const Ace& a : acl.aces) n += ace_size(a);
  return n;
}

size_t self_relative_size(const Descriptor& d) {
  size_t n = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
  if (d.sacl) n += acl_size(*d.sacl);
  if (d.dacl) n += acl_size(*d.dacl);
  if (d.owner) n += d.owner->size();
  if (d.group) n += d.group->size();
  return n;
}

std::vector<BYTE> to_self_relative(const Descriptor& d) {
  for (const auto* acl : {&d.sacl, &d.dacl})
    if (*acl && acl_size(**acl) > kMaxPart) return {};
  std::vector<BYTE> out(self_relative_size(d));
  BYTE* sd = out.data();
  sd[0] = SECURITY_DESCRIPTOR_REVISION;
  put16(sd + 2, d.control | SE_SELF_RELATIVE);
  size_t at = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
  auto place = [&](Part which, size_t bytes, auto&& write) {
    put32(sd + 4 + 4 * which, at);
    write(sd + at);
    at += bytes;
  };
  if (d.sacl) place(kSacl, acl_size(*d.sacl), [&](BYTE* p) { write_acl(*d.sacl, p); });
  if (d.dacl) place(kDacl, acl_size(*d.dacl), [&](BYTE* p) { write_acl(*d.dacl, p); });
  if (d.owner) place(kOwner, d.owner->size(), [&](BYTE* p) { d.owner->write(p); });
  if (d.group) place(kGroup, d.group->size(), [&](BYTE* p) { d.group->write(p); });
  return out;
}

std::optional<Acl> read_acl(const BYTE* p, size_t limit) {
  if (!p || limit < sizeof(ACL) || (p[0] != ACL_REVISION && p[0] != ACL_REVISION_DS)) return std::nullopt;
  size_t size = get16(p + 2);
  size_t count = get16(p + 4);
  if (size < sizeof(ACL) || size > limit) return std::nullopt;
  Acl acl;
  acl.revision = p[0];
  size_t at = sizeof(ACL);
  for (size_t i = 0; i < count; ++i) {
    if (at + kAceHead > size) return std::nullopt;
    size_t ace_bytes = get16(p + at + 2);
    if (ace_bytes < kAceHead || at + ace_bytes > size) return std::nullopt;
    auto ace = read_ace(p + at, ace_bytes);
    if (!ace) return std::nullopt;
    acl.aces.push_back(std::move(*ace));
    at += ace_bytes;
  }
  return acl;
}

std::optional<Descriptor> read_descriptor(const void* sd_ptr) {
  const auto* sd = static_cast<const BYTE*>(sd_ptr);
  if (!sd || sd[0] != SECURITY_DESCRIPTOR_REVISION) return std::nullopt;
  Descriptor d;
  d.control = static_cast<SECURITY_DESCRIPTOR_CONTROL>(get16(sd + 2) & ~SE_SELF_RELATIVE);
  bool relative = (get16(sd + 2) & SE_SELF_RELATIVE) != 0;
  for (Part p : {kOwner, kGroup}) {
    if (const BYTE* at = part(sd, relative, p)) {
      auto sid = read_sid(at, SECURITY_MAX_SID_SIZE);
      if (!sid) return std::nullopt;
      (p == kOwner ? d.owner : d.group) = std::move(sid);
    }
  }
  for (Part p : {kSacl, kDacl}) {
    WORD present = p == kSacl ? SE_SACL_PRESENT : SE_DACL_PRESENT;
    const BYTE* at = part(sd, relative, p);
    if (!(d.control & present) || !at) continue;
    auto acl = read_acl(at, kMaxPart);
    if (!acl) return std::nullopt;
    (p == kSacl ? d.sacl : d.dacl) = std::move(acl);
  }
  return d;
}

std::optional<Descriptor> read_self_relative(std::span<const BYTE> bytes) {
  const BYTE* sd = bytes.data();
  if (bytes.size() < sizeof(SECURITY_DESCRIPTOR_RELATIVE) || !(get16(sd + 2) & SE_SELF_RELATIVE)) return std::nullopt;
  // Every part the header names lies inside the bytes: a SID with all its sub-authorities, an ACL of
  // the size it states.
  for (Part p : {kOwner, kGroup, kSacl, kDacl}) {
    size_t offset = get32(sd + 4 + 4 * p);
    if (!offset) continue;
    if (offset > bytes.size() - 8) return std::nullopt;
    size_t left = bytes.size() - offset;
    size_t needed = p == kOwner || p == kGroup ? 8 + 4 * size_t{sd[offset + 1]} : get16(sd + offset + 2);
    if (needed > left) return std::nullopt;
  }
  return read_descriptor(sd);
}

size_t reported_length(const void* sd) {
  auto d = read_descriptor(sd);
  if (!d) return 0;
  bool relative = (get16(static_cast<const BYTE*>(sd) + 2) & SE_SELF_RELATIVE) != 0;
  size_t header = relative ? sizeof(SECURITY_DESCRIPTOR_RELATIVE) : sizeof(SECURITY_DESCRIPTOR);
  return self_relative_size(*d) - sizeof(SECURITY_DESCRIPTOR_RELATIVE) + header;
}

}  // namespace winplat::security
