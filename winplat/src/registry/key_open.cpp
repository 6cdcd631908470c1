// Opening, creating and closing keys.
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/key_handles.h"
#include "registry/key_path.h"
#include "registry/session.h"

using namespace winplat::registry;

WINBASEAPI LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR lpClass, DWORD dwOptions,
                                          REGSAM samDesired, struct _SECURITY_ATTRIBUTES*, PHKEY phkResult,
                                          LPDWORD lpdwDisposition) {
  return winplat::edge::status("RegCreateKeyExW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    auto parts = split_subkey(lpSubKey);
    Session s(Mode::kWrite, hKey);
    OpenKey base = lookup_handle(s.store(), hKey);
    bool created = false;
    CreateRequest request{winplat::wview(lpClass), (dwOptions & REG_OPTION_VOLATILE) != 0, samDesired};
    OpenKey key = create_key(s.store(), base, parts, request, created);
    s.commit();
    *phkResult = insert_handle(std::move(key));
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  return winplat::edge::status("RegCreateKeyW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
  if (phkResult && winplat::wview(lpSubKey).empty()) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult,
                         nullptr);
  });
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return winplat::edge::status("RegOpenKeyExW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto parts = split_subkey(lpSubKey);
    Session s(Mode::kRead, hKey);
    OpenKey key = open_key(s.store(), lookup_handle(s.store(), hKey), parts, samDesired);
    s.commit();
    *phkResult = insert_handle(std::move(key));
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  return winplat::edge::status("RegOpenKeyW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
  if (phkResult && winplat::wview(lpSubKey).empty()) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
  });
}

WINBASEAPI LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  return winplat::edge::status("RegCloseKey", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (is_predefined(hKey)) return ERROR_SUCCESS;
    return remove_handle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  });
}
