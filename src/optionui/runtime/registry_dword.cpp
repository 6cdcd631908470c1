// One DWORD under an existing key: read whatever its type as long as it is 4 bytes, or written as
// REG_DWORD. Nothing is created.
#include "optionui/runtime/ou_core.h"

DLLEXPORT BOOL WINAPI CouGetReigistryValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPDWORD value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD data = 0, size = sizeof(data), type = 0;
  LONG rc = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || size != sizeof(DWORD)) return FALSE;
  if (value) *value = data;
  return TRUE;
}

DLLEXPORT BOOL WINAPI CouSetReigistryValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return FALSE;
  LONG rc = RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}
