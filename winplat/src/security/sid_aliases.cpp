// The two-letter SID names of descriptor strings. LA and LG are the machine's own Administrator and
// Guest accounts; the domain aliases (DA, DU, ...) have no meaning on a machine outside a domain.
#include "base/utf16.h"
#include "security/sid.h"

namespace winplat::security {
namespace {

struct Alias {
  const char* name;
  const char* sid;  // nullptr: a machine account, by name
  const char* account = nullptr;
};
constexpr Alias kAliases[] = {
    {"AN", "S-1-5-7"},        {"AO", "S-1-5-32-548"}, {"AU", "S-1-5-11"},
    {"BA", "S-1-5-32-544"},   {"BG", "S-1-5-32-546"}, {"BO", "S-1-5-32-551"},
    {"BU", "S-1-5-32-545"},   {"CG", "S-1-3-1"},      {"CO", "S-1-3-0"},
    {"ED", "S-1-5-9"},        {"IU", "S-1-5-4"},      {"LS", "S-1-5-19"},
    {"NS", "S-1-5-20"},       {"NU", "S-1-5-2"},      {"PO", "S-1-5-32-550"},
    {"PS", "S-1-5-10"},       {"PU", "S-1-5-32-547"}, {"RC", "S-1-5-12"},
    {"RD", "S-1-5-32-555"},   {"RU", "S-1-5-32-554"}, {"SO", "S-1-5-32-549"},
    {"SU", "S-1-5-6"},        {"SY", "S-1-5-18"},     {"WD", "S-1-1-0"},
    {"WR", "S-1-5-33"},       {"OW", "S-1-3-4"},      {"AC", "S-1-15-2-1"},
    {"NO", "S-1-5-32-556"},   {"MU", "S-1-5-32-558"}, {"LU", "S-1-5-32-559"},
    {"IS", "S-1-5-32-568"},   {"CY", "S-1-5-32-569"}, {"ER", "S-1-5-32-573"},
    {"HA", "S-1-5-32-578"},   {"AA", "S-1-5-32-579"}, {"RM", "S-1-5-32-580"},
    {"LW", "S-1-16-4096"},    {"ME", "S-1-16-8192"},  {"MP", "S-1-16-8448"},
    {"HI", "S-1-16-12288"},   {"SI", "S-1-16-16384"}, {"LA", nullptr, "Administrator"},
    {"LG", nullptr, "Guest"},
};

}  // namespace

std::optional<Sid> sid_alias(std::u16string_view alias) {
  std::string name = to_utf8(alias);
  for (const auto& a : kAliases) {
    if (name != a.name) continue;
    if (a.sid) return parse_sid_string(from_utf8(a.sid));
    Sid sid = account_sid("Administrator");  // S-1-5-21-<machine>-500
    sid.sub.back() = std::string_view(a.account) == "Guest" ? 501 : 500;
    return sid;
  }
  return std::nullopt;
}

std::optional<std::string> alias_of(const Sid& sid) {
  for (const auto& a : kAliases) {
    auto known = sid_alias(from_utf8(a.name));
    if (known && *known == sid) return std::string(a.name);
  }
  return std::nullopt;
}

}  // namespace winplat::security
