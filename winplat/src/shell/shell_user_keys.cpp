// User-specific keys: one path opened under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE together, so a
// per-user setting can fall back to the machine-wide one.
#include <shlwapi.h>

#include <cstring>
#include <initializer_list>
#include <new>

#include "base/api_edge.h"

namespace {

struct UserKey {
  HKEY user = nullptr;     // below HKEY_CURRENT_USER, or NULL when not opened there
  HKEY machine = nullptr;  // below HKEY_LOCAL_MACHINE
};

UserKey* as_user_key(HUSKEY h) { return static_cast<UserKey*>(h); }

HKEY base_of(HUSKEY relative, HKEY root) {
  if (!relative) return root;
  return root == HKEY_CURRENT_USER ? as_user_key(relative)->user : as_user_key(relative)->machine;
}

void close_hives(UserKey& key) {
  if (key.user) RegCloseKey(key.user);
  if (key.machine) RegCloseKey(key.machine);
  key.user = key.machine = nullptr;
}

// A key opened in at least one hive is handed out; otherwise the last failure.
LSTATUS hand_out(UserKey key, LSTATUS rc, PHUSKEY out) {
  if (!key.user && !key.machine) return rc;
  auto* made = new (std::nothrow) UserKey(key);
  if (!made) {
    close_hives(key);
    return ERROR_OUTOFMEMORY;
  }
  *out = made;
  return ERROR_SUCCESS;
}

bool value_exists(HKEY key, LPCWSTR name) {
  return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Writes to one hive: always when forced, only into an empty slot otherwise.
LSTATUS write_one(HKEY key, bool wanted, bool forced, LPCWSTR name, DWORD type, const void* data, DWORD size) {
  if (!wanted && !forced) return ERROR_SUCCESS;
  if (!key) return ERROR_INVALID_HANDLE;
  if (!forced && value_exists(key, name)) return ERROR_SUCCESS;
  return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
}

}  // namespace

WINBASEAPI LSTATUS WINAPI SHRegCreateUSKeyW(LPCWSTR pwzPath, REGSAM samDesired, HUSKEY hRelativeUSKey,
                                            PHUSKEY phNewUSKey, DWORD dwFlags) {
  return winplat::edge::status("SHRegCreateUSKeyW", [&]() -> LSTATUS {
  if (!phNewUSKey) return ERROR_INVALID_PARAMETER;
  *phNewUSKey = nullptr;
  UserKey key;
  LSTATUS rc = ERROR_INVALID_PARAMETER;
  auto make = [&](HKEY root, HKEY& out) {
    HKEY base = base_of(hRelativeUSKey, root);
    if (!base) return;
    rc = RegCreateKeyExW(base, pwzPath, 0, nullptr, 0, samDesired, nullptr, &out, nullptr);
  };
  if (dwFlags & (SHREGSET_HKCU | SHREGSET_FORCE_HKCU)) make(HKEY_CURRENT_USER, key.user);
  if (dwFlags & (SHREGSET_HKLM | SHREGSET_FORCE_HKLM)) make(HKEY_LOCAL_MACHINE, key.machine);
  return hand_out(key, rc, phNewUSKey);
  });
}

WINBASEAPI LSTATUS WINAPI SHRegOpenUSKeyW(LPCWSTR pwzPath, REGSAM samDesired, HUSKEY hRelativeUSKey, PHUSKEY phNewUSKey,
                                          BOOL fIgnoreHKCU) {
  return winplat::edge::status("SHRegOpenUSKeyW", [&]() -> LSTATUS {
  if (!phNewUSKey) return ERROR_INVALID_PARAMETER;
  *phNewUSKey = nullptr;
  UserKey key;
  LSTATUS rc = ERROR_FILE_NOT_FOUND;
  auto open = [&](HKEY root, HKEY& out) {
    HKEY base = base_of(hRelativeUSKey, root);
    if (base) rc = RegOpenKeyExW(base, pwzPath, 0, samDesired, &out);
  };
  if (!fIgnoreHKCU) open(HKEY_CURRENT_USER, key.user);
  open(HKEY_LOCAL_MACHINE, key.machine);
  return hand_out(key, rc, phNewUSKey);
  });
}

WINBASEAPI LSTATUS WINAPI SHRegCloseUSKey(HUSKEY hUSKey) {
  return winplat::edge::status("SHRegCloseUSKey", [&]() -> LSTATUS {
  UserKey* key = as_user_key(hUSKey);
  if (!key) return ERROR_INVALID_PARAMETER;
  close_hives(*key);
  delete key;
  return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI SHRegWriteUSValueW(HUSKEY hUSKey, LPCWSTR pwzValue, DWORD dwType, const void* pvData,
                                             DWORD cbData, DWORD dwFlags) {
  return winplat::edge::status("SHRegWriteUSValueW", [&]() -> LSTATUS {
  UserKey* key = as_user_key(hUSKey);
  if (!key) return ERROR_INVALID_PARAMETER;
  LSTATUS rc =
      write_one(key->user, dwFlags & SHREGSET_HKCU, dwFlags & SHREGSET_FORCE_HKCU, pwzValue, dwType, pvData, cbData);
  if (rc != ERROR_SUCCESS) return rc;
  return write_one(key->machine, dwFlags & SHREGSET_HKLM, dwFlags & SHREGSET_FORCE_HKLM, pwzValue, dwType, pvData,
                   cbData);
  });
}

WINBASEAPI LSTATUS WINAPI SHRegQueryUSValueW(HUSKEY hUSKey, LPCWSTR pszValue, DWORD* pdwType, void* pvData,
                                             DWORD* pcbData, BOOL fIgnoreHKCU, void* pvDefaultData,
                                             DWORD dwDefaultDataSize) {
  return winplat::edge::status("SHRegQueryUSValueW", [&]() -> LSTATUS {
  UserKey* key = as_user_key(hUSKey);
  if (!key) return ERROR_INVALID_PARAMETER;
  LSTATUS rc = ERROR_FILE_NOT_FOUND;
  for (HKEY hive : {fIgnoreHKCU ? nullptr : key->user, key->machine}) {
    if (!hive) continue;
    rc = RegQueryValueExW(hive, pszValue, nullptr, pdwType, static_cast<LPBYTE>(pvData), pcbData);
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
  }
  if (!pvDefaultData || !pcbData) return rc;
  if (pvData && *pcbData < dwDefaultDataSize) {
    *pcbData = dwDefaultDataSize;
    return ERROR_MORE_DATA;
  }
  if (pvData) std::memcpy(pvData, pvDefaultData, dwDefaultDataSize);
  *pcbData = dwDefaultDataSize;
  return ERROR_SUCCESS;
  });
}
