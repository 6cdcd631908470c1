#include "security/sid.h"

#include <charconv>
#include <cstring>

#include "base/machine.h"
#include "base/utf16.h"

namespace winplat::security {
namespace {

constexpr uint64_t kMaxAuthority = 0xFFFFFFFFFFFFull;

// A decimal or 0x-hex number that fits in `max`.
std::optional<uint64_t> parse_number(std::string_view s, uint64_t max) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

std::string hex12(uint64_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s(12, '0');
  for (int i = 11; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xF];
  return "0x" + s;
}

}  // namespace

void Sid::write(BYTE* out) const {
  out[0] = SID_REVISION;
  out[1] = static_cast<BYTE>(sub.size());
  for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<BYTE>(authority >> (8 * (5 - i)));
  for (size_t i = 0; i < sub.size(); ++i) std::memcpy(out + 8 + 4 * i, &sub[i], 4);  // little-endian
}

std::vector<BYTE> Sid::bytes() const {
  std::vector<BYTE> out(size());
  write(out.data());
  return out;
}

std::string Sid::to_string() const {
  std::string s = "S-1-" + (authority > 0xFFFFFFFFull ? hex12(authority) : std::to_string(authority));
  for (DWORD v : sub) s += "-" + std::to_string(v);
  return s;
}

std::optional<Sid> read_sid(const BYTE* p, size_t limit) {
  if (!p || limit < 8 || p[0] != SID_REVISION || p[1] > SID_MAX_SUB_AUTHORITIES) return std::nullopt;
  Sid sid;
  if (limit < 8 + 4u * p[1]) return std::nullopt;
  for (int i = 0; i < 6; ++i) sid.authority = (sid.authority << 8) | p[2 + i];
  sid.sub.resize(p[1]);
  for (size_t i = 0; i < sid.sub.size(); ++i) std::memcpy(&sid.sub[i], p + 8 + 4 * i, 4);
  return sid;
}

std::optional<Sid> parse_sid_string(std::u16string_view text) {
  std::string s = to_utf8(text);
  if (s.size() < 4 || (s[0] != 'S' && s[0] != 's') || s.substr(1, 3) != "-1-") return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest = std::string_view(s).substr(4);
  for (;;) {
    size_t dash = rest.find('-');
    parts.push_back(rest.substr(0, dash));
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  if (parts.size() > 1 + SID_MAX_SUB_AUTHORITIES) return std::nullopt;
  auto authority = parse_number(parts[0], kMaxAuthority);
  if (!authority) return std::nullopt;
  Sid sid{*authority, {}};
  for (size_t i = 1; i < parts.size(); ++i) {
    auto v = parse_number(parts[i], 0xFFFFFFFFull);
    if (!v) return std::nullopt;
    sid.sub.push_back(static_cast<DWORD>(*v));
  }
  return sid;
}

std::optional<Sid> parse_sid_or_alias(std::u16string_view text) {
  if (text.size() == 2) return sid_alias(text);
  return parse_sid_string(text);
}

Sid account_sid(std::string_view account) {
  auto sid = parse_sid_string(from_utf8(machine::user_sid(account)));
  return sid ? *sid : Sid{5, {18}};
}

}  // namespace winplat::security
