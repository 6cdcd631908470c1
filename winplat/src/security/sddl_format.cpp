#include "security/sddl_format.h"

#include <cstdio>
#include <span>

#include "base/utf16.h"

namespace winplat::security {
namespace {

struct Code {
  const char* name;
  DWORD value;
};

constexpr Code kAceTypes[] = {
    {"A", ACCESS_ALLOWED_ACE_TYPE}, {"D", ACCESS_DENIED_ACE_TYPE},           {"AU", SYSTEM_AUDIT_ACE_TYPE},
    {"AL", SYSTEM_ALARM_ACE_TYPE},  {"ML", SYSTEM_MANDATORY_LABEL_ACE_TYPE},
};

constexpr Code kAceFlags[] = {
    {"OI", OBJECT_INHERIT_ACE},     {"CI", CONTAINER_INHERIT_ACE}, {"NP", NO_PROPAGATE_INHERIT_ACE},
    {"IO", INHERIT_ONLY_ACE},       {"ID", INHERITED_ACE},         {"SA", SUCCESSFUL_ACCESS_ACE_FLAG},
    {"FA", FAILED_ACCESS_ACE_FLAG},
};

// Masks written as one name when they match exactly.
constexpr Code kWholeRights[] = {
    {"FA", 0x001F01FF}, {"FR", 0x00120089}, {"FW", 0x00120116}, {"FX", 0x001200A0},
    {"KA", 0x000F003F}, {"KR", 0x00020019}, {"KW", 0x00020006},
};

// Single bits; a mask made only of these is written as their concatenation.
constexpr Code kBitRights[] = {
    {"GA", GENERIC_ALL}, {"GR", GENERIC_READ}, {"GW", GENERIC_WRITE}, {"GX", GENERIC_EXECUTE}, {"CC", 0x00000001},
    {"DC", 0x00000002},  {"LC", 0x00000004},   {"SW", 0x00000008},    {"RP", 0x00000010},      {"WP", 0x00000020},
    {"DT", 0x00000040},  {"LO", 0x00000080},   {"CR", 0x00000100},    {"SD", DELETE},          {"RC", READ_CONTROL},
    {"WD", WRITE_DAC},   {"WO", WRITE_OWNER},
};

std::string rights(ACCESS_MASK mask) {
  for (const auto& c : kWholeRights)
    if (c.value == mask) return c.name;
  std::string out;
  ACCESS_MASK left = mask;
  for (const auto& c : kBitRights) {
    if (!(left & c.value)) continue;
    out += c.name;
    left &= ~c.value;
  }
  if (left == 0 && !out.empty()) return out;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(mask));
  return hex;
}

std::string codes(std::span<const Code> table, DWORD bits) {
  std::string out;
  for (const auto& c : table)
    if (bits & c.value) out += c.name;
  return out;
}

std::string account(const Sid& sid) {
  auto alias = alias_of(sid);
  return alias ? *alias : sid.to_string();
}

std::string ace(const Ace& a) {
  std::string type;
  for (const auto& c : kAceTypes)
    if (c.value == a.type) type = c.name;
  if (type.empty()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(a.type));
    type = hex;
  }
  return "(" + type + ";" + codes(kAceFlags, a.flags) + ";" + rights(a.mask) + ";;;" + account(a.sid) + ")";
}

std::string acl(const std::optional<Acl>& list, bool protect, bool auto_inherited, bool inherit_req) {
  std::string out = protect ? "P" : "";
  if (auto_inherited) out += "AI";
  if (inherit_req) out += "AR";
  if (!list) return out + "NO_ACCESS_CONTROL";
  for (const Ace& a : list->aces) out += ace(a);
  return out;
}

}  // namespace

std::u16string to_sddl(const Descriptor& d) {
  std::string out;
  if (d.owner) out += "O:" + account(*d.owner);
  if (d.group) out += "G:" + account(*d.group);
  if (d.dacl_present())
    out += "D:" + acl(d.dacl, d.control & SE_DACL_PROTECTED, d.control & SE_DACL_AUTO_INHERITED,
                      d.control & SE_DACL_AUTO_INHERIT_REQ);
  if (d.control & SE_SACL_PRESENT)
    out += "S:" + acl(d.sacl, d.control & SE_SACL_PROTECTED, d.control & SE_SACL_AUTO_INHERITED,
                      d.control & SE_SACL_AUTO_INHERIT_REQ);
  return from_utf8(out);
}

}  // namespace winplat::security
