// Facts about code pages: the machine's ANSI and OEM code pages, lead bytes, CPINFO.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "core/codepage_tables.h"

namespace cp = winplat::codepage;

namespace {

// Lead-byte ranges as CPINFO lists them: pairs of first and last byte, ended by a zero pair.
void fill_lead_ranges(const cp::Table& t, BYTE (&out)[MAX_LEADBYTES]) {
  size_t n = 0;
  for (int b = 0; b < 0x100 && n + 2 < MAX_LEADBYTES; ++b) {
    if (!t.lead[b]) continue;
    int last = b;
    while (last + 1 < 0x100 && t.lead[last + 1]) ++last;
    out[n++] = static_cast<BYTE>(b);
    out[n++] = static_cast<BYTE>(last);
    b = last;
  }
}

}  // namespace

WINBASEAPI UINT WINAPI GetACP(void) {
  return winplat::edge::always("GetACP", {}, [&]() -> UINT { return cp::resolve(CP_ACP); });
}

WINBASEAPI UINT WINAPI GetOEMCP(void) {
  return winplat::edge::always("GetOEMCP", {}, [&]() -> UINT { return cp::resolve(CP_OEMCP); });
}

WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  return winplat::edge::always("IsDBCSLeadByteEx", {}, [&]() -> BOOL {
  UINT code_page = cp::resolve(CodePage);
  if (code_page == CP_UTF8) return FALSE;
  const cp::Table* t = cp::table(code_page);
  if (!t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return t->dbcs && t->lead[TestChar] ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
  return winplat::edge::always("IsDBCSLeadByte", {}, [&]() -> BOOL { return IsDBCSLeadByteEx(CP_ACP, TestChar); });
}

WINBASEAPI BOOL WINAPI IsValidCodePage(UINT CodePage) {
  return winplat::edge::always("IsValidCodePage", {}, [&]() -> BOOL {
  return CodePage == CP_UTF8 || cp::table(CodePage) ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo) {
  return winplat::edge::call("GetCPInfo", FALSE, [&]() -> BOOL {
  UINT code_page = cp::resolve(CodePage);
  const cp::Table* t = code_page == CP_UTF8 ? nullptr : cp::table(code_page);
  if (!lpCPInfo || (!t && code_page != CP_UTF8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memset(lpCPInfo, 0, sizeof(*lpCPInfo));
  lpCPInfo->MaxCharSize = t ? (t->dbcs ? 2 : 1) : 4;
  lpCPInfo->DefaultChar[0] = t ? t->default_char : '?';
  if (t) fill_lead_ranges(*t, lpCPInfo->LeadByte);
  return TRUE;
  });
}
