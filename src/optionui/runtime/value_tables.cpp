// Value-to-text tables for log and dump texts: a flag set as its row texts joined by " | ", or the
// text of one enumerated value.
#include <algorithm>
#include <string_view>

#include "optionui/runtime/ou_core.h"

namespace {

constexpr std::u16string_view kSeparator = u" | ";
constexpr std::u16string_view kUnknown = u"<unknown>";

// Appends what fits of `text` behind `used` characters, keeping room for the terminator.
DWORD Append(LPWSTR buffer, DWORD chars, DWORD used, std::u16string_view text) {
  if (used + 1 >= chars) return used;
  DWORD take = static_cast<DWORD>(std::min<size_t>(text.size(), chars - 1 - used));
  text.copy(reinterpret_cast<char16_t*>(buffer) + used, take);
  used += take;
  buffer[used] = 0;
  return used;
}

std::u16string_view TextOf(const OU_KEY_STR& row) { return row.text ? std::u16string_view(row.text) : u""; }

}  // namespace

DLLEXPORT void WINAPI CouFlagsValueToString(const OU_KEY_STR* table, DWORD flags, LPWSTR buffer, DWORD chars) {
  if (!buffer || chars == 0) return;
  buffer[0] = 0;
  if (!table) return;
  DWORD used = 0;
  bool first = true;
  for (const OU_KEY_STR* row = table; row->value != OU_KEY_STR_END; ++row) {
    if ((row->value & flags) == 0) continue;
    if (!first) used = Append(buffer, chars, used, kSeparator);
    used = Append(buffer, chars, used, TextOf(*row));
    first = false;
  }
}

DLLEXPORT void WINAPI CouEnumValueToString(const OU_KEY_STR* table, DWORD value, LPWSTR buffer, DWORD chars) {
  if (!buffer || chars == 0) return;
  buffer[0] = 0;
  std::u16string_view text = kUnknown;
  for (const OU_KEY_STR* row = table; row && row->value != OU_KEY_STR_END; ++row) {
    if (row->value == value) {
      text = TextOf(*row);
      break;
    }
  }
  Append(buffer, chars, 0, text);
}
