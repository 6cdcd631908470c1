#include "security/sddl_parse.h"

#include <charconv>
#include <span>

#include "base/utf16.h"

namespace winplat::security {
namespace {

struct Code {
  std::string_view name;
  DWORD value;
};

constexpr Code kAceTypes[] = {
    {"A", ACCESS_ALLOWED_ACE_TYPE}, {"D", ACCESS_DENIED_ACE_TYPE},           {"AU", SYSTEM_AUDIT_ACE_TYPE},
    {"AL", SYSTEM_ALARM_ACE_TYPE},  {"ML", SYSTEM_MANDATORY_LABEL_ACE_TYPE},
};

constexpr Code kAceFlags[] = {
    {"CI", CONTAINER_INHERIT_ACE},  {"OI", OBJECT_INHERIT_ACE}, {"NP", NO_PROPAGATE_INHERIT_ACE},
    {"IO", INHERIT_ONLY_ACE},       {"ID", INHERITED_ACE},      {"SA", SUCCESSFUL_ACCESS_ACE_FLAG},
    {"FA", FAILED_ACCESS_ACE_FLAG},
};

constexpr Code kRights[] = {
    {"GA", GENERIC_ALL}, {"GR", GENERIC_READ}, {"GW", GENERIC_WRITE}, {"GX", GENERIC_EXECUTE}, {"RC", READ_CONTROL},
    {"SD", DELETE},      {"WD", WRITE_DAC},    {"WO", WRITE_OWNER},   {"FA", 0x001F01FF},      {"FR", 0x00120089},
    {"FW", 0x00120116},  {"FX", 0x001200A0},   {"KA", 0x000F003F},    {"KR", 0x00020019},      {"KW", 0x00020006},
    {"KX", 0x00020019},  {"RP", 0x00000010},   {"WP", 0x00000020},    {"CC", 0x00000001},      {"DC", 0x00000002},
    {"LC", 0x00000004},  {"SW", 0x00000008},   {"LO", 0x00000080},    {"DT", 0x00000040},      {"CR", 0x00000100},
    {"NR", 0x00000002},  {"NW", 0x00000001},   {"NX", 0x00000004},
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<DWORD> lookup(std::span<const Code> table, std::string_view name) {
  for (const auto& c : table)
    if (c.name == name) return c.value;
  return std::nullopt;
}

// Concatenated two-letter codes ("CIOI", "GRGW"), OR-ed together.
std::optional<DWORD> two_letter_codes(std::span<const Code> table, std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  DWORD v = 0;
  for (size_t i = 0; i < s.size(); i += 2) {
    auto c = lookup(table, s.substr(i, 2));
    if (!c) return std::nullopt;
    v |= *c;
  }
  return v;
}

// "0x1F01FF", decimal digits, or two-letter rights.
std::optional<DWORD> parse_rights(std::string_view s) {
  int base = 0;
  std::string_view digits = s;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  } else if (!s.empty() && s[0] >= '0' && s[0] <= '9') {
    base = 10;
  }
  if (!base) return two_letter_codes(kRights, s);
  DWORD v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

std::optional<Sid> parse_account(std::string_view s) {
  s = trim(s);
  return s.empty() ? std::nullopt : parse_sid_or_alias(from_utf8(s));
}

// "type;flags;rights;object;inherited object;sid"; object ACE types are not among the types read.
std::optional<Ace> parse_ace(std::string_view body) {
  std::vector<std::string_view> f;
  for (size_t start = 0;;) {
    size_t semi = body.find(';', start);
    f.push_back(trim(body.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start)));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  if (f.size() != 6 || !f[3].empty() || !f[4].empty()) return std::nullopt;
  auto type = lookup(kAceTypes, f[0]);
  auto flags = f[1].empty() ? std::optional<DWORD>(0) : two_letter_codes(kAceFlags, f[1]);
  auto rights = f[2].empty() ? std::optional<DWORD>(0) : parse_rights(f[2]);
  auto sid = parse_account(f[5]);
  if (!type || !flags || !rights || !sid) return std::nullopt;
  return Ace{static_cast<BYTE>(*type), static_cast<BYTE>(*flags), *rights, *sid, {}};
}

struct AclFlag {
  std::string_view token;
  SECURITY_DESCRIPTOR_CONTROL dacl_bit, sacl_bit;
};
constexpr AclFlag kAclFlags[] = {
    {"NO_ACCESS_CONTROL", 0, 0},
    {"AI", SE_DACL_AUTO_INHERITED, SE_SACL_AUTO_INHERITED},
    {"AR", SE_DACL_AUTO_INHERIT_REQ, SE_SACL_AUTO_INHERIT_REQ},
    {"P", SE_DACL_PROTECTED, SE_SACL_PROTECTED},
};

// "<flags>(ace)(ace)..." into d's DACL or SACL.
bool parse_acl(std::string_view s, bool sacl, Descriptor& d) {
  bool null_acl = false;
  d.control |= sacl ? SE_SACL_PRESENT : SE_DACL_PRESENT;
  for (bool more = true; more;) {
    more = false;
    for (const auto& f : kAclFlags) {
      if (s.substr(0, f.token.size()) != f.token) continue;
      d.control |= sacl ? f.sacl_bit : f.dacl_bit;
      null_acl |= f.token == "NO_ACCESS_CONTROL";
      s.remove_prefix(f.token.size());
      more = true;
    }
  }
  Acl acl;
  for (s = trim(s); !s.empty(); s = trim(s)) {
    size_t close = s.find(')');
    if (s.front() != '(' || close == std::string_view::npos) return false;
    auto ace = parse_ace(s.substr(1, close - 1));
    if (!ace) return false;
    acl.aces.push_back(std::move(*ace));
    s.remove_prefix(close + 1);
  }
  if (null_acl && !acl.aces.empty()) return false;
  if (!null_acl) (sacl ? d.sacl : d.dacl) = std::move(acl);
  return true;
}

bool is_marker(std::string_view s, size_t i) {
  return i + 1 < s.size() && s[i + 1] == ':' && std::string_view("OGDS").find(s[i]) != std::string_view::npos;
}

// Where the component starting at `from` ends: at the next marker outside parentheses.
size_t component_end(std::string_view s, size_t from) {
  int depth = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] == '(') ++depth;
    if (s[i] == ')') --depth;
    if (depth == 0 && is_marker(s, i)) return i;
  }
  return s.size();
}

bool apply_component(char marker, std::string_view value, Descriptor& d) {
  switch (marker) {
    case 'O':
      return (d.owner = parse_account(value)).has_value();
    case 'G':
      return (d.group = parse_account(value)).has_value();
    case 'D':
      return parse_acl(trim(value), false, d);
    default:
      return parse_acl(trim(value), true, d);
  }
}

}  // namespace

std::optional<Descriptor> parse_sddl(std::u16string_view text) {
  std::string s = to_utf8(text);
  Descriptor d;
  std::string seen;
  size_t at = 0;
  while (at < s.size() && s[at] == ' ') ++at;
  while (at < s.size()) {
    if (!is_marker(s, at) || seen.find(s[at]) != std::string::npos) return std::nullopt;
    char marker = s[at];
    seen += marker;
    size_t end = component_end(s, at + 2);
    if (!apply_component(marker, std::string_view(s).substr(at + 2, end - at - 2), d)) return std::nullopt;
    at = end;
  }
  if (to_self_relative(d).empty()) return std::nullopt;  // an ACL beyond 64 KiB
  return d;
}

}  // namespace winplat::security
