// Security identifiers: the binary form (revision 1, a 48-bit big-endian authority, up to 15
// sub-authorities), the "S-1-..." string form and the two-letter aliases of descriptor strings.
#pragma once
#include <windows.h>
#include <winplat/api/security.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::security {

struct WINPLAT_EXPORT Sid {
  uint64_t authority = 0;  // 48 bits
  std::vector<DWORD> sub;
  bool operator==(const Sid&) const = default;

  size_t size() const { return 8 + 4 * sub.size(); }
  void write(BYTE* out) const;  // size() bytes
  std::vector<BYTE> bytes() const;
  // "S-1-5-18"; an authority of 2^32 or more in hex ("S-1-0x0000FFFFFFFF-...").
  std::string to_string() const;
};

// The SID at p when it is valid and fits in `limit` bytes.
WINPLAT_EXPORT std::optional<Sid> read_sid(const BYTE* p, size_t limit);
// "S-1-..." (the S in either case; numbers decimal or 0x hex).
WINPLAT_EXPORT std::optional<Sid> parse_sid_string(std::u16string_view text);
// "S-1-..." or a two-letter alias such as "SY", "BA", "WD".
WINPLAT_EXPORT std::optional<Sid> parse_sid_or_alias(std::u16string_view text);
// The alias's SID; nullopt for a name that is not one.
std::optional<Sid> sid_alias(std::u16string_view alias);
// The two-letter name of a well-known SID; nullopt for any other.
std::optional<std::string> alias_of(const Sid& sid);
// The SID of a machine account (as the machine's identity names it).
WINPLAT_EXPORT Sid account_sid(std::string_view account);

}  // namespace winplat::security
