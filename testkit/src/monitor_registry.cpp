#include "testkit/monitor_registry.h"

namespace testkit {
namespace {

HKEY K(HKEYMONITOR k) { return static_cast<HKEY>(k); }

LONG WINAPI CreateKey(HKEYMONITOR key, LPCWSTR sub, DWORD options, REGSAM sam, PSECURITY_ATTRIBUTES sa,
                      HKEYMONITOR* out, PDWORD disposition, HANDLE) {
  HKEY k = nullptr;
  LONG r = RegCreateKeyExW(K(key), sub, 0, nullptr, options, sam, sa, &k, disposition);
  *out = k;
  return r;
}
LONG WINAPI OpenKey(HKEYMONITOR key, LPCWSTR sub, REGSAM sam, HKEYMONITOR* out, HANDLE) {
  HKEY k = nullptr;
  LONG r = RegOpenKeyExW(K(key), sub, 0, sam, &k);
  *out = k;
  return r;
}
LONG WINAPI CloseKey(HKEYMONITOR key, HANDLE) { return RegCloseKey(K(key)); }
LONG WINAPI DeleteKey(HKEYMONITOR key, LPCWSTR sub, HANDLE) { return RegDeleteKeyW(K(key), sub); }
LONG WINAPI EnumKey(HKEYMONITOR key, DWORD i, LPWSTR name, PDWORD chars, PFILETIME time, HANDLE) {
  return RegEnumKeyExW(K(key), i, name, chars, nullptr, nullptr, nullptr, time);
}
LONG WINAPI QueryInfoKey(HKEYMONITOR key, PDWORD subKeys, PDWORD keyChars, PDWORD values, PDWORD valueChars,
                         PDWORD dataBytes, PDWORD security, PFILETIME time, HANDLE) {
  return RegQueryInfoKeyW(K(key), nullptr, nullptr, nullptr, subKeys, keyChars, nullptr, values, valueChars,
                          dataBytes, security, time);
}
LONG WINAPI SetValue(HKEYMONITOR key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, HANDLE) {
  return RegSetValueExW(K(key), name, 0, type, data, size);
}
LONG WINAPI DeleteValue(HKEYMONITOR key, LPCWSTR name, HANDLE) { return RegDeleteValueW(K(key), name); }
LONG WINAPI EnumValue(HKEYMONITOR key, DWORD i, LPWSTR name, PDWORD chars, PDWORD type, PBYTE data, PDWORD size,
                      HANDLE) {
  return RegEnumValueW(K(key), i, name, chars, nullptr, type, data, size);
}
LONG WINAPI QueryValue(HKEYMONITOR key, LPCWSTR name, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegQueryValueExW(K(key), name, nullptr, type, data, size);
}

}  // namespace

const MONITORREG& monitor_registry_calls() {
  static const MONITORREG calls = {sizeof(MONITORREG), CreateKey, OpenKey,  CloseKey,   DeleteKey, EnumKey,
                                   QueryInfoKey,       SetValue,  DeleteValue, EnumValue, QueryValue};
  return calls;
}

}  // namespace testkit
