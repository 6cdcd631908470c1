// One DWORD under an existing key: read whatever its type as long as it is 4 bytes, or written as
// REG_DWORD. Nothing is created.
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"

DLLEXPORT BOOL WINAPI CouGetReigistryValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPDWORD value) {
  DWORD data = 0, size = sizeof(data), type = 0;
  LONG rc = ERROR_SUCCESS;
  {
    ScopedKey key;
    if (OpenKey(root, subKey, KEY_READ, key) != ERROR_SUCCESS) return FALSE;
    rc = RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
  }
  if (rc != ERROR_SUCCESS || size != sizeof(DWORD)) return FALSE;
  if (value) *value = data;
  return TRUE;
}

DLLEXPORT BOOL WINAPI CouSetReigistryValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value) {
  ScopedKey key;
  if (OpenKey(root, subKey, KEY_WRITE, key) != ERROR_SUCCESS) return FALSE;
  return RegSetValueExW(key.get(), valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
         ERROR_SUCCESS;
}
