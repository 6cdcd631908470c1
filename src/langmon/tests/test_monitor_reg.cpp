/*
 * Provides a MONITORREG whose functions pass straight through to the Windows registry API, so code
 * written for the spooler's registry table can run in a test. Each HKEYMONITOR is a plain HKEY,
 * and the last handle argument of every function is ignored. Registry status codes are returned
 * unchanged.
 */
#include "test_monitor_reg.h"

namespace lmtest {
namespace {

HKEY Key(HKEYMONITOR k) { return static_cast<HKEY>(k); }

LONG WINAPI CreateKey(HKEYMONITOR key, LPCWSTR sub, DWORD options, REGSAM sam, PSECURITY_ATTRIBUTES sa,
                      HKEYMONITOR* result, PDWORD disposition, HANDLE) {
  // Starts as null because it is copied to the caller even when the call fails.
  HKEY out = nullptr;
  LONG status = RegCreateKeyExW(Key(key), sub, 0, nullptr, options, sam, sa, &out, disposition);
  *result = out;
  return status;
}
LONG WINAPI OpenKey(HKEYMONITOR key, LPCWSTR sub, REGSAM sam, HKEYMONITOR* result, HANDLE) {
  HKEY out = nullptr;
  LONG status = RegOpenKeyExW(Key(key), sub, 0, sam, &out);
  *result = out;
  return status;
}
LONG WINAPI CloseKey(HKEYMONITOR key, HANDLE) { return RegCloseKey(Key(key)); }
// RegDeleteKeyW refuses a key that still has subkeys, so callers must delete from the bottom up.
LONG WINAPI DeleteKey(HKEYMONITOR key, LPCWSTR sub, HANDLE) { return RegDeleteKeyW(Key(key), sub); }
LONG WINAPI EnumKey(HKEYMONITOR key, DWORD index, LPWSTR name, PDWORD chars, PFILETIME time, HANDLE) {
  return RegEnumKeyExW(Key(key), index, name, chars, nullptr, nullptr, nullptr, time);
}
LONG WINAPI SetValue(HKEYMONITOR key, LPCWSTR value, DWORD type, const BYTE* data, DWORD size, HANDLE) {
  return RegSetValueExW(Key(key), value, 0, type, data, size);
}
LONG WINAPI QueryValue(HKEYMONITOR key, LPCWSTR value, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegQueryValueExW(Key(key), value, nullptr, type, data, size);
}

// Filled by position, so the order must follow MONITORREG. The null slots are the key-info query,
// value deletion and value enumeration; code under test must not call them.
MONITORREG g_reg = {sizeof(MONITORREG), CreateKey, OpenKey, CloseKey, DeleteKey, EnumKey, nullptr,
                    SetValue,           nullptr,   nullptr, QueryValue};

}  // namespace

PMONITORREG TestMonitorReg() { return &g_reg; }

}  // namespace lmtest
