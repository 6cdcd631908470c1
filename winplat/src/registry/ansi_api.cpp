// The A forms: names and string data converted with the ANSI code page; other data as it is.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "registry/key_handles.h"
#include "registry/rights.h"
#include "registry/session.h"
#include "registry/value_copy.h"

using namespace winplat::registry;
using Wide = winplat::codepage::WideArg;

namespace {

bool is_string(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Every stored character converts, the terminator included when it was stored.
std::vector<BYTE> to_ansi(const std::vector<BYTE>& wide) {
  std::u16string text(wide.size() / 2, u'\0');
  std::memcpy(text.data(), wide.data(), text.size() * 2);
  std::string narrow = winplat::codepage::to_narrow(text, CP_ACP);
  return std::vector<BYTE>(narrow.begin(), narrow.end());
}

std::vector<BYTE> to_unicode(const BYTE* data, DWORD size) {
  std::u16string text = winplat::codepage::to_wide(std::string_view(reinterpret_cast<const char*>(data), size), CP_ACP);
  std::vector<BYTE> out(text.size() * 2);
  std::memcpy(out.data(), text.data(), out.size());
  return out;
}

}  // namespace

WINBASEAPI LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult) {
  return winplat::edge::status("RegOpenKeyExA", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
  return RegOpenKeyExW(hKey, Wide(lpSubKey).get(), ulOptions, samDesired, phkResult);
  });
}

WINBASEAPI LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  return winplat::edge::status("RegQueryValueExA", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    Wide name(lpValueName);
    Session s(Mode::kRead, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_QUERY_VALUE);
    auto value = s.store().value(key.id, winplat::wview(name.get()));
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    return copy_out(is_string(value->type) ? to_ansi(value->data) : value->data, lpData, lpcbData);
  });
}

WINBASEAPI LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                         const BYTE* lpData, DWORD cbData) {
  return winplat::edge::status("RegSetValueExA", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
  if (!lpData || !is_string(dwType))
    return RegSetValueExW(hKey, Wide(lpValueName).get(), Reserved, dwType, lpData, cbData);
  std::vector<BYTE> wide = to_unicode(lpData, cbData);
  return RegSetValueExW(hKey, Wide(lpValueName).get(), Reserved, dwType, wide.data(), static_cast<DWORD>(wide.size()));
  });
}
