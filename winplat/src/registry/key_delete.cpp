// Deleting keys. RegDeleteKeyW refuses a key that still has sub-keys (ERROR_ACCESS_DENIED), as Windows
// does; RegDeleteTreeW removes a whole branch.
#include <windows.h>

#include "base/api_edge.h"
#include "registry/key_handles.h"
#include "registry/key_path.h"
#include "registry/rights.h"
#include "registry/session.h"

using namespace winplat::registry;

namespace {

// The key to delete, opened for DELETE: the hive roots themselves cannot go.
OpenKey doomed_key(Store& store, HKEY base, const WCHAR* subkey) {
  OpenKey key = open_key(store, lookup_handle(store, base), split_subkey(subkey), DELETE);
  if (key.path.size() < 2) fail(ERROR_ACCESS_DENIED);
  return key;
}

LSTATUS delete_key(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Session s(Mode::kWrite, hKey);
    OpenKey key = doomed_key(s.store(), hKey, lpSubKey);
    if (s.store().stats(key.id).subkeys != 0) return ERROR_ACCESS_DENIED;
    s.store().remove_tree(key.id, false);
    s.commit();
    return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return winplat::edge::status("RegDeleteKeyW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
  return delete_key(hKey, lpSubKey);
  });
}

WINBASEAPI LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM, DWORD) {
  return winplat::edge::status("RegDeleteKeyExW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
  return delete_key(hKey, lpSubKey);
  });
}

WINBASEAPI LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  return winplat::edge::status("RegDeleteTreeW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    Session s(Mode::kWrite, hKey);
    if (lpSubKey && *lpSubKey) {
      OpenKey key = doomed_key(s.store(), hKey, lpSubKey);
      s.store().remove_tree(key.id, false);
    } else {
      // Emptying the key itself works through the caller's handle and its rights.
      OpenKey key = lookup_handle(s.store(), hKey);
      require(key, DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
      if (s.store().stats(key.id).values != 0) require(key, KEY_SET_VALUE);
      s.store().remove_tree(key.id, true);
    }
    s.commit();
    return ERROR_SUCCESS;
  });
}
