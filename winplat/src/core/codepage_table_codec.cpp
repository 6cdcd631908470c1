#include "core/codepage_codec.h"

namespace winplat::codepage {
namespace {

// The UTF-16 unit of the character at in[i], and its length in bytes; kNoChar for an invalid sequence.
// A lead byte without a valid trail byte is one invalid byte: the next byte starts a new character.
std::pair<char16_t, size_t> next_char(const Table& t, std::span<const BYTE> in, size_t i) {
  BYTE b = in[i];
  if (!t.dbcs || !t.lead[b]) return {t.to_unicode[b], 1};
  if (i + 1 >= in.size() || !t.valid_trail(in[i + 1])) return {kNoChar, 1};
  return {t.to_unicode[b << 8 | in[i + 1]], 2};
}

}  // namespace

DWORD decode_table(const Table& t, std::span<const BYTE> in, bool strict, Sink<WCHAR>& out) {
  for (size_t i = 0; i < in.size();) {
    auto [unit, length] = next_char(t, in, i);
    i += length;
    if (unit == kNoChar) {
      if (strict) return ERROR_NO_UNICODE_TRANSLATION;
      unit = t.unicode_default;
    }
    if (!out.put(unit)) return ERROR_INSUFFICIENT_BUFFER;
  }
  return ERROR_SUCCESS;
}

DWORD encode_table(const Table& t, std::u16string_view in, const EncodeOptions& opt, Sink<CHAR>& out,
                   bool& used_default) {
  for (char16_t unit : in) {
    uint16_t code = t.from_unicode[unit];
    if (code == kNoCode && opt.best_fit) code = t.best_fit[unit];
    bool fits;
    if (code == kNoCode) {
      used_default = true;
      fits = out.put(std::span<const CHAR>(reinterpret_cast<const CHAR*>(opt.default_char), opt.default_len));
    } else if (code > 0xFF) {
      const CHAR pair[2] = {static_cast<CHAR>(code >> 8), static_cast<CHAR>(code & 0xFF)};
      fits = out.put(std::span<const CHAR>(pair, 2));
    } else {
      fits = out.put(static_cast<CHAR>(code));
    }
    if (!fits) return ERROR_INSUFFICIENT_BUFFER;
  }
  return ERROR_SUCCESS;
}

}  // namespace winplat::codepage
