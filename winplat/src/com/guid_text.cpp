// GUIDs as registry text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex when written, either
// case when read.
#include <objbase.h>

#include <cstring>
#include <optional>
#include <string>

#include "base/api_edge.h"

namespace {

constexpr int kTextLength = 38;

int hex_value(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[at].
std::optional<uint32_t> hex_at(const WCHAR* text, int at, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int d = hex_value(text[at + i]);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return v;
}

std::optional<GUID> parse(const WCHAR* text) {
  for (int i = 0; i < kTextLength; ++i)
    if (!text[i]) return std::nullopt;
  if (text[kTextLength] || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
      text[19] != u'-' || text[24] != u'-')
    return std::nullopt;
  GUID g{};
  auto d1 = hex_at(text, 1, 8), d2 = hex_at(text, 10, 4), d3 = hex_at(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  g.Data1 = *d1;
  g.Data2 = static_cast<WORD>(*d2);
  g.Data3 = static_cast<WORD>(*d3);
  constexpr int kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    auto b = hex_at(text, kByteAt[i], 2);
    if (!b) return std::nullopt;
    g.Data4[i] = static_cast<BYTE>(*b);
  }
  return g;
}

std::u16string format(REFGUID g) {
  char text[kTextLength + 1];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return std::u16string(text, text + kTextLength);
}

}  // namespace

WINBASEAPI HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  return winplat::edge::hresult("CLSIDFromString", [&]() -> HRESULT {
  if (!pclsid) return E_INVALIDARG;
  if (!lpsz) {
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  auto g = parse(lpsz);
  if (!g) return CO_E_CLASSSTRING;  // no program identifiers are registered here
  *pclsid = *g;
  return S_OK;
  });
}

WINBASEAPI HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  return winplat::edge::hresult("IIDFromString", [&]() -> HRESULT {
  if (!lpiid) return E_INVALIDARG;
  if (!lpsz) {
    *lpiid = IID_NULL;
    return S_OK;
  }
  auto g = parse(lpsz);
  if (!g) return E_INVALIDARG;
  *lpiid = *g;
  return S_OK;
  });
}

WINBASEAPI int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  return winplat::edge::call("StringFromGUID2", 0, [&]() -> int {
  if (!lpsz || cchMax < kTextLength + 1) return 0;
  std::u16string text = format(rguid);
  std::memcpy(lpsz, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return kTextLength + 1;
  });
}

WINBASEAPI HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  return winplat::edge::hresult("StringFromCLSID", [&]() -> HRESULT {
  if (!lplpsz) return E_INVALIDARG;
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((kTextLength + 1) * sizeof(WCHAR)));
  if (!text) return E_OUTOFMEMORY;
  StringFromGUID2(rclsid, text, kTextLength + 1);
  *lplpsz = text;
  return S_OK;
  });
}
