// The manager's registry key under HKEY_LOCAL_MACHINE, where "NextPrinterID" lives.
#include <strsafe.h>

#include "common/scoped_handles.h"
#include "optionui/runtime/printer_manager_record.h"

namespace {

// The maker's part of the path is empty: the key lies directly under "Software".
constexpr WCHAR kMakerPart[] = u"";

bool IsEmptyKey(LPCWSTR path) {
  ScopedKey key;
  if (OpenKey(HKEY_LOCAL_MACHINE, path, KEY_READ, key) != ERROR_SUCCESS) return false;
  DWORD subKeys = 0, values = 0;
  if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  return subKeys == 0 && values == 0;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouPMSetupRegistry(BOOL create, LPCWSTR serviceName) {
  WCHAR parent[OU_PM_REGISTRY_PATH_CHARS], path[OU_PM_REGISTRY_PATH_CHARS];
  if (FAILED(StringCchPrintfW(parent, OU_PM_REGISTRY_PATH_CHARS, u"Software\\%s", kMakerPart)) ||
      FAILED(StringCchPrintfW(path, OU_PM_REGISTRY_PATH_CHARS, u"%s\\%s", parent,
                              serviceName ? serviceName : OU_PM_DEFAULT_SERVICE)))
    return FALSE;
  if (create) {
    ScopedKey key;
    return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) ==
           ERROR_SUCCESS;
  }
  if (RegDeleteTreeW(HKEY_LOCAL_MACHINE, path) != ERROR_SUCCESS) return FALSE;
  // "Software" itself is never the manager's to remove; a maker's key is, once it holds nothing else.
  if (kMakerPart[0] == 0 || !IsEmptyKey(parent)) return TRUE;
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, parent) == ERROR_SUCCESS;
}
