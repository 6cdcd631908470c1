#include "core/codepage_tables.h"

#include <iconv.h>
#include <winplat/control.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <utility>

namespace winplat::codepage {
namespace {

struct Mapping {
  uint16_t code;
  char16_t unit;
};

// UTF-16 units first..last written as the codes from `code` on.
struct BestFitRange {
  char16_t first, last;
  uint16_t code;
};

struct Spec {
  UINT id;
  const char* iconv_name;
  std::initializer_list<std::pair<BYTE, BYTE>> lead_ranges;
  char16_t unicode_default;
  std::initializer_list<Mapping> patches;        // byte codes where Windows' table differs from glibc's
  std::initializer_list<BestFitRange> best_fit;  // one-way substitutions WideCharToMultiByte makes by default
  int (*rank)(uint16_t code);                    // which of several codes of one character Windows writes
};

int rank_flat(uint16_t) { return 0; }

// CP932 has several codes for some characters (the NEC row 13, the NEC-selected IBM extensions in
// 0xED/0xEE and the IBM extensions in 0xFA-0xFC). Windows writes the JIS X 0208 code first, then NEC
// row 13, then the IBM extension, and never the NEC-selected copy.
int rank_932(uint16_t code) {
  int lead = code >> 8;
  if (lead == 0x87) return 1;
  if (lead >= 0xFA && lead <= 0xFC) return 2;
  if (lead == 0xED || lead == 0xEE) return 3;
  return 0;
}

const Spec kSpecs[] = {
    {932,
     "CP932",
     {{0x81, 0x9F}, {0xE0, 0xFC}},
     0x30FB,
     // Windows maps the single bytes glibc leaves undefined to U+0080 and the private-use U+F8F0..F8F3.
     {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}},
     {{0x00A5, 0x00A5, 0x5C}},  // YEN SIGN written as the byte Japanese fonts draw as a yen sign
     rank_932},
    {1252,
     "CP1252",
     {},
     u'?',
     // The five bytes without a printable character map to the C1 controls of the same value.
     {{0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}},
     {{0xFF01, 0xFF5E, 0x21}},  // full-width ASCII forms written as ASCII
     rank_flat},
    {20127, "ASCII", {}, u'?', {}, {}, rank_flat},
};

char16_t convert_one(iconv_t cd, std::span<const BYTE> bytes) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in_buf[2] = {};
  std::copy(bytes.begin(), bytes.end(), in_buf);
  char16_t out_buf[4] = {};
  char* in = in_buf;
  char* out = reinterpret_cast<char*>(out_buf);
  size_t in_left = bytes.size();
  size_t out_left = sizeof(out_buf);
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) || in_left != 0) return kNoChar;
  if (sizeof(out_buf) - out_left != sizeof(char16_t)) return kNoChar;
  return out_buf[0];
}

void fill_to_unicode(Table& t, iconv_t cd) {
  t.to_unicode.assign(t.dbcs ? 0x10000 : 0x100, kNoChar);
  for (int b = 0; b < 0x100; ++b) {
    BYTE single[1] = {static_cast<BYTE>(b)};
    if (!t.lead[b]) t.to_unicode[b] = convert_one(cd, single);
    if (!t.lead[b]) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!t.valid_trail(static_cast<BYTE>(trail))) continue;
      BYTE pair[2] = {static_cast<BYTE>(b), static_cast<BYTE>(trail)};
      t.to_unicode[b << 8 | trail] = convert_one(cd, pair);
    }
  }
}

void fill_from_unicode(Table& t, const Spec& spec) {
  std::vector<uint16_t> codes;
  for (size_t code = 0; code < t.to_unicode.size(); ++code)
    if (t.to_unicode[code] != kNoChar) codes.push_back(static_cast<uint16_t>(code));
  std::stable_sort(codes.begin(), codes.end(), [&](uint16_t a, uint16_t b) { return spec.rank(a) < spec.rank(b); });
  t.from_unicode.assign(0x10000, kNoCode);
  for (uint16_t code : codes) {
    uint16_t& slot = t.from_unicode[t.to_unicode[code]];
    if (slot == kNoCode) slot = code;
  }
  t.best_fit.assign(0x10000, kNoCode);
  for (const BestFitRange& r : spec.best_fit)
    for (char32_t unit = r.first; unit <= r.last; ++unit)
      if (t.from_unicode[unit] == kNoCode) t.best_fit[unit] = static_cast<uint16_t>(r.code + (unit - r.first));
}

Table build(const Spec& spec) {
  Table t;
  iconv_t cd = iconv_open("UTF-16LE", spec.iconv_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return t;  // id stays 0: the code page is not available
  t.id = spec.id;
  t.dbcs = spec.lead_ranges.size() > 0;
  for (auto [first, last] : spec.lead_ranges)
    for (int b = first; b <= last; ++b) t.lead[b] = true;
  t.unicode_default = spec.unicode_default;
  fill_to_unicode(t, cd);
  iconv_close(cd);
  for (const Mapping& m : spec.patches) t.to_unicode[m.code] = m.unit;
  fill_from_unicode(t, spec);
  return t;
}

const Table* built(size_t index) {
  static const Table tables[] = {build(kSpecs[0]), build(kSpecs[1]), build(kSpecs[2])};
  static_assert(std::size(tables) == std::size(kSpecs));
  return tables[index].id ? &tables[index] : nullptr;
}

}  // namespace

UINT resolve(UINT code_page) {
  if (code_page != CP_ACP && code_page != CP_OEMCP && code_page != CP_THREAD_ACP) return code_page;
  auto acp = static_cast<UINT>(MachineSettingInt("machine", "AnsiCodePage", 932));
  if (code_page != CP_OEMCP) return acp;
  return static_cast<UINT>(MachineSettingInt("machine", "OemCodePage", static_cast<int>(acp)));
}

const Table* table(UINT code_page) {
  for (size_t i = 0; i < std::size(kSpecs); ++i)
    if (kSpecs[i].id == code_page) return built(i);
  return nullptr;
}

}  // namespace winplat::codepage
