// The byte <-> UTF-16 tables of the table-driven code pages (932, 1252, 20127), built once from glibc's
// iconv converters and corrected where glibc differs from Windows.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

namespace winplat::codepage {

inline constexpr char16_t kNoChar = 0xFFFF;  // a byte code with no Unicode mapping
inline constexpr uint16_t kNoCode = 0xFFFF;  // a UTF-16 unit with no code in the code page

struct Table {
  UINT id = 0;
  bool dbcs = false;
  std::array<bool, 256> lead{};        // lead bytes of a double-byte code page
  char16_t unicode_default = u'?';     // what an unmappable byte sequence becomes
  BYTE default_char = '?';             // what an unmappable UTF-16 unit becomes
  std::vector<char16_t> to_unicode;    // single byte b at [b], double byte at [lead << 8 | trail]
  std::vector<uint16_t> from_unicode;  // [unit] -> byte code (< 0x100 single, else lead << 8 | trail)
  std::vector<uint16_t> best_fit;      // [unit] -> nearest code where Windows substitutes one, else kNoCode

  bool valid_trail(BYTE b) const { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
};

// The resolved code page for CP_ACP, CP_OEMCP and CP_THREAD_ACP; other values unchanged.
UINT resolve(UINT code_page);
// The table of a resolved table-driven code page, or nullptr (CP_UTF8 and unknown code pages).
const Table* table(UINT code_page);

}  // namespace winplat::codepage
