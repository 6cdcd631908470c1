#include <algorithm>
#include <string>

#include "driver/common/codepage_helpers.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/string_helpers.h"

namespace {

constexpr BYTE kUnitSeparator = 0x1F;

// The whole conversion, for callers that keep a bounded prefix of it.
std::string ToNarrow(UINT codePage, LPCWSTR src) {
  if (!src || !*src) return {};
  int n = WideCharToMultiByte(codePage, 0, src, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(codePage, 0, src, -1, out.data(), n, nullptr, nullptr) != n) return {};
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::u16string ToWide(UINT codePage, LPCSTR src) {
  if (!src || !*src) return {};
  int n = MultiByteToWideChar(codePage, 0, src, -1, nullptr, 0);
  if (n <= 1) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(codePage, 0, src, -1, out.data(), n) != n) return {};
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

int WideCharToSjis(WCHAR c, BYTE out[4]) {
  if (!out) return 0;
  ZeroBytes(out, 4);
  CHAR bytes[2] = {};
  int n = WideCharToMultiByte(kCodePageSjis, 0, &c, 1, bytes, 2, nullptr, nullptr);
  if (n <= 0) return 0;
  CopyBytes(out, bytes, static_cast<SIZE_T>(n));
  out[3] = 0;
  return n;
}

int WideToNarrow(UINT codePage, LPCWSTR src, LPSTR dst, int dstBytes) {
  if (!dst || dstBytes <= 0) return 0;
  ZeroBytes(dst, static_cast<SIZE_T>(dstBytes));
  std::string text = ToNarrow(codePage, src);
  CopyBytes(dst, text.data(), std::min(text.size(), static_cast<size_t>(dstBytes - 1)));
  dst[dstBytes - 1] = 0;
  return NarrowLength(dst);
}

int WideToNarrowLatin(LPCWSTR src, LPSTR dst, int dstBytes) {
  return WideToNarrow(kCodePageLatin, src, dst, dstBytes);
}

int NarrowToWide(int codePage, LPCSTR src, LPWSTR dst, int dstBytes) {
  int chars = dstBytes / static_cast<int>(sizeof(WCHAR));
  if (!dst || chars <= 0) return 0;
  ZeroBytes(dst, static_cast<SIZE_T>(dstBytes));
  std::u16string text = ToWide(codePage == kCodePageSystem ? CP_ACP : static_cast<UINT>(codePage), src);
  CopyBytes(dst, text.data(), std::min(text.size(), static_cast<size_t>(chars - 1)) * sizeof(WCHAR));
  dst[chars - 1] = 0;
  return WideLength(dst);
}

int IsSjisPrintable(LPCWSTR s, int n, int* badIndex) { return IsSjisPrintableFrom(s, 0, n, badIndex); }

int IsSjisPrintableFrom(LPCWSTR s, int start, int n, int* badIndex) {
  for (int i = std::max(start, 0); s && i < n && s[i]; ++i) {
    BYTE bytes[4];
    if (s[i] != u'?' && WideCharToSjis(s[i], bytes) == 1 && bytes[0] == '?') {
      if (badIndex) *badIndex = i;
      return 0;
    }
  }
  return 1;
}

int IsSjisLeadByte(BYTE b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

UINT SjisToJis(UINT sjis) {
  UINT high = (sjis >> 8) & 0xFF;
  UINT low = sjis & 0xFF;
  high = (high <= 0x9F ? high - 0x71 : high - 0xB1) * 2 + 1;
  if (low > 0x7F) --low;
  if (low >= 0x9E) {
    low -= 0x7D;
    ++high;
  } else {
    low -= 0x1F;
  }
  return (high << 8) + low;
}

int FindUnitSeparator(const BYTE* s, int n, int* offset) {
  for (int i = 0; s && i < n && s[i];) {
    if (s[i] == kUnitSeparator) {
      if (offset) *offset = i;
      return 0;
    }
    i += IsSjisLeadByte(s[i]) ? 2 : 1;
  }
  return 1;
}
