/*
 * Wraps the Win32 registry functions in the signatures a print monitor expects and gathers them in
 * one static table. Each wrapper turns the monitor's key handle back into an HKEY and returns the
 * registry's own status code unchanged. The trailing spooler handle is ignored, so the key handle
 * alone decides where a call works.
 */
#include "spoolsv/monitor_reg.h"

namespace winplat::spoolsv {
namespace {

HKEY key_of(HKEYMONITOR h) { return static_cast<HKEY>(h); }

LONG WINAPI create_key(HKEYMONITOR hcKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM samDesired,
                       PSECURITY_ATTRIBUTES pSecurityAttributes, HKEYMONITOR* phckResult, PDWORD pdwDisposition,
                       HANDLE) {
  if (!phckResult) return ERROR_INVALID_PARAMETER;
  // The result goes through a local HKEY because HKEYMONITOR is a different type; a failed create
  // leaves null in the monitor's handle.
  HKEY out = nullptr;
  LONG rc = RegCreateKeyExW(key_of(hcKey), pszSubKey, 0, nullptr, dwOptions, samDesired, pSecurityAttributes, &out,
                            pdwDisposition);
  *phckResult = out;
  return rc;
}

LONG WINAPI open_key(HKEYMONITOR hcKey, LPCWSTR pszSubKey, REGSAM samDesired, HKEYMONITOR* phkResult, HANDLE) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  HKEY out = nullptr;
  LONG rc = RegOpenKeyExW(key_of(hcKey), pszSubKey, 0, samDesired, &out);
  *phkResult = out;
  return rc;
}

LONG WINAPI close_key(HKEYMONITOR hcKey, HANDLE) { return RegCloseKey(key_of(hcKey)); }

// RegDeleteKeyW refuses a key that still has subkeys, so a monitor must delete from the bottom up.
LONG WINAPI delete_key(HKEYMONITOR hcKey, LPCWSTR pszSubKey, HANDLE) { return RegDeleteKeyW(key_of(hcKey), pszSubKey); }

LONG WINAPI enum_key(HKEYMONITOR hcKey, DWORD dwIndex, LPWSTR pszName, PDWORD pcchName, PFILETIME pftLastWriteTime,
                     HANDLE) {
  return RegEnumKeyExW(key_of(hcKey), dwIndex, pszName, pcchName, nullptr, nullptr, nullptr, pftLastWriteTime);
}

LONG WINAPI query_info_key(HKEYMONITOR hcKey, PDWORD pcSubKeys, PDWORD pcbKey, PDWORD pcValues, PDWORD pcbValue,
                           PDWORD pcbData, PDWORD pcbSecurityDescriptor, PFILETIME pftLastWriteTime, HANDLE) {
  return RegQueryInfoKeyW(key_of(hcKey), nullptr, nullptr, nullptr, pcSubKeys, pcbKey, nullptr, pcValues, pcbValue,
                          pcbData, pcbSecurityDescriptor, pftLastWriteTime);
}

LONG WINAPI set_value(HKEYMONITOR hcKey, LPCWSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData, HANDLE) {
  return RegSetValueExW(key_of(hcKey), pszValue, 0, dwType, pData, cbData);
}

LONG WINAPI delete_value(HKEYMONITOR hcKey, LPCWSTR pszValue, HANDLE) { return RegDeleteValueW(key_of(hcKey), pszValue); }

// Despite its name, pcbValue counts characters, as RegEnumValueW expects for the value name, while
// pcbData counts bytes.
LONG WINAPI enum_value(HKEYMONITOR hcKey, DWORD dwIndex, LPWSTR pszValue, PDWORD pcbValue, PDWORD pType, PBYTE pData,
                       PDWORD pcbData, HANDLE) {
  return RegEnumValueW(key_of(hcKey), dwIndex, pszValue, pcbValue, nullptr, pType, pData, pcbData);
}

LONG WINAPI query_value(HKEYMONITOR hcKey, LPCWSTR pszValue, PDWORD pType, PBYTE pData, PDWORD pcbData, HANDLE) {
  return RegQueryValueExW(key_of(hcKey), pszValue, nullptr, pType, pData, pcbData);
}

// The initialisers are positional: size first, then the functions in MONITORREG's member order.
// Swapping two with different signatures fails to compile, but delete_key and delete_value share
// one and would swap silently.
MONITORREG g_calls = {sizeof(MONITORREG), create_key,   open_key,     close_key,  delete_key, enum_key,
                      query_info_key,     set_value,    delete_value, enum_value, query_value};

}  // namespace

PMONITORREG monitor_registry_calls() { return &g_calls; }

}  // namespace winplat::spoolsv
