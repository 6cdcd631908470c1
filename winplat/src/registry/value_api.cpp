// Reading, writing and deleting values. Data is kept exactly as given: a string's terminator is
// stored only when the caller counted it in cbData.
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/key_handles.h"
#include "registry/key_path.h"
#include "registry/rights.h"
#include "registry/session.h"
#include "registry/value_copy.h"

using namespace winplat::registry;

namespace {

std::span<const BYTE> given_bytes(const void* data, DWORD size) {
  if (!data && size) fail(ERROR_NOACCESS);
  return {static_cast<const BYTE*>(data), data ? size : 0};
}

}  // namespace

WINBASEAPI LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  return winplat::edge::status("RegQueryValueExW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    Session s(Mode::kRead, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_QUERY_VALUE);
    auto value = s.store().value(key.id, winplat::wview(lpValueName));
    if (!value) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = value->type;
    return copy_out(value->data, lpData, lpcbData);
  });
}

WINBASEAPI LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                         DWORD cbData) {
  return winplat::edge::status("RegSetValueExW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    auto data = given_bytes(lpData, cbData);
    Session s(Mode::kWrite, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_SET_VALUE);
    s.store().set_value(key.id, winplat::wview(lpValueName), dwType, data);
    s.commit();
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegSetKeyValueW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, DWORD dwType,
                                          LPCVOID lpData, DWORD cbData) {
  return winplat::edge::status("RegSetKeyValueW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    auto data = given_bytes(lpData, cbData);
    auto parts = split_subkey(lpSubKey);
    Session s(Mode::kWrite, hKey);
    OpenKey base = lookup_handle(s.store(), hKey);
    bool created = false;
    OpenKey key = parts.empty() ? base : create_key(s.store(), base, parts, {u"", false, KEY_SET_VALUE}, created);
    require(key, KEY_SET_VALUE);
    s.store().set_value(key.id, winplat::wview(lpValueName), dwType, data);
    s.commit();
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return winplat::edge::status("RegDeleteValueW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    Session s(Mode::kWrite, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_SET_VALUE);
    if (!s.store().delete_value(key.id, winplat::wview(lpValueName))) return ERROR_FILE_NOT_FOUND;
    s.commit();
    return ERROR_SUCCESS;
  });
}
