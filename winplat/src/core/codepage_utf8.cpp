// UTF-8 as Windows converts it: each maximal invalid subsequence becomes U+FFFD (or fails when strict),
// unpaired surrogates in UTF-16 become U+FFFD.
#include <string_view>

#include "core/codepage_codec.h"

namespace winplat::codepage {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// The allowed range of the second byte after lead byte b0, and the number of continuation bytes.
struct LeadRule {
  BYTE low, high;
  int extra;
};

LeadRule lead_rule(BYTE b0) {
  if (b0 >= 0xC2 && b0 <= 0xDF) return {0x80, 0xBF, 1};
  if (b0 == 0xE0) return {0xA0, 0xBF, 2};
  if (b0 == 0xED) return {0x80, 0x9F, 2};  // no encoded surrogates
  if (b0 >= 0xE1 && b0 <= 0xEF) return {0x80, 0xBF, 2};
  if (b0 == 0xF0) return {0x90, 0xBF, 3};
  if (b0 >= 0xF1 && b0 <= 0xF3) return {0x80, 0xBF, 3};
  if (b0 == 0xF4) return {0x80, 0x8F, 3};  // nothing above U+10FFFF
  return {0, 0, -1};
}

// Decodes the code point at in[i] and advances i past it, or past the maximal invalid subpart.
char32_t decode_one(std::span<const BYTE> in, size_t& i) {
  BYTE b0 = in[i++];
  if (b0 < 0x80) return b0;
  LeadRule rule = lead_rule(b0);
  if (rule.extra < 0) return kInvalid;
  char32_t c = b0 & (0x3F >> rule.extra);
  for (int k = 0; k < rule.extra; ++k) {
    BYTE low = k == 0 ? rule.low : 0x80, high = k == 0 ? rule.high : 0xBF;
    if (i >= in.size() || in[i] < low || in[i] > high) return kInvalid;
    c = (c << 6) | (in[i++] & 0x3F);
  }
  return c;
}

bool put_code_point(char32_t c, Sink<WCHAR>& out) {
  if (c < 0x10000) return out.put(static_cast<WCHAR>(c));
  c -= 0x10000;
  const WCHAR pair[2] = {static_cast<WCHAR>(0xD800 + (c >> 10)), static_cast<WCHAR>(0xDC00 + (c & 0x3FF))};
  return out.put(std::span<const WCHAR>(pair, 2));
}

bool put_utf8(char32_t c, Sink<CHAR>& out) {
  CHAR bytes[4];
  size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<CHAR>(c);
    n = 1;
  } else if (c < 0x800) {
    bytes[0] = static_cast<CHAR>(0xC0 | (c >> 6));
    bytes[1] = static_cast<CHAR>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<CHAR>(0xE0 | (c >> 12));
    bytes[1] = static_cast<CHAR>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<CHAR>(0x80 | (c & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<CHAR>(0xF0 | (c >> 18));
    bytes[1] = static_cast<CHAR>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<CHAR>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<CHAR>(0x80 | (c & 0x3F));
    n = 4;
  }
  return out.put(std::span<const CHAR>(bytes, n));
}

bool is_high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

DWORD decode_utf8(std::span<const BYTE> in, bool strict, Sink<WCHAR>& out) {
  for (size_t i = 0; i < in.size();) {
    char32_t c = decode_one(in, i);
    if (c == kInvalid) {
      if (strict) return ERROR_NO_UNICODE_TRANSLATION;
      c = 0xFFFD;
    }
    if (!put_code_point(c, out)) return ERROR_INSUFFICIENT_BUFFER;
  }
  return ERROR_SUCCESS;
}

DWORD encode_utf8(std::u16string_view in, bool strict, Sink<CHAR>& out) {
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (is_high(in[i]) && i + 1 < in.size() && is_low(in[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (is_high(in[i]) || is_low(in[i])) {
      if (strict) return ERROR_NO_UNICODE_TRANSLATION;
      c = 0xFFFD;
    }
    if (!put_utf8(c, out)) return ERROR_INSUFFICIENT_BUFFER;
  }
  return ERROR_SUCCESS;
}

}  // namespace winplat::codepage
