// The shell's one-call registry helpers, built on the Reg* functions.
#include <shlwapi.h>

#include <vector>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/reg_key.h"
#include "registry/store.h"
#include "registry/value_copy.h"
#include "registry/value_text.h"

namespace {

using winplat::registry::RegKey;

LSTATUS open(HKEY root, LPCWSTR sub, REGSAM sam, RegKey& key) {
  return RegKey::open(root, winplat::wview(sub), key, sam);
}

LSTATUS query_expanded(HKEY key, LPCWSTR name, DWORD* type, void* data, DWORD* size) {
  DWORD stored_type = 0, cb = 0;
  LSTATUS rc = RegQueryValueExW(key, name, nullptr, &stored_type, nullptr, &cb);
  if (rc != ERROR_SUCCESS || stored_type != REG_EXPAND_SZ)
    return rc != ERROR_SUCCESS ? rc : RegQueryValueExW(key, name, nullptr, type, static_cast<LPBYTE>(data), size);
  winplat::registry::Value v{u"", REG_EXPAND_SZ, std::vector<BYTE>(cb)};
  rc = RegQueryValueExW(key, name, nullptr, nullptr, v.data.data(), &cb);
  if (rc != ERROR_SUCCESS) return rc;
  v.data.resize(cb);
  v = winplat::registry::expanded(v);
  if (type) *type = REG_SZ;
  return winplat::registry::copy_out(v.data, static_cast<LPBYTE>(data), size);
}

LSTATUS copy_values(HKEY from, HKEY to) {
  for (DWORD i = 0;; ++i) {
    std::u16string name(16384, u'\0');
    DWORD cch = 16384, type = 0, cb = 0;
    LSTATUS rc = RegEnumValueW(from, i, name.data(), &cch, nullptr, &type, nullptr, &cb);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<BYTE> data(cb);
    cch = 16384;
    rc = RegEnumValueW(from, i, name.data(), &cch, nullptr, &type, data.data(), &cb);
    if (rc == ERROR_SUCCESS) rc = RegSetValueExW(to, name.c_str(), 0, type, data.data(), cb);
    if (rc != ERROR_SUCCESS) return rc;
  }
}

LSTATUS copy_tree(HKEY from, HKEY to) {
  if (LSTATUS rc = copy_values(from, to); rc != ERROR_SUCCESS) return rc;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD cch = 256;
    LSTATUS rc = RegEnumKeyExW(from, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    RegKey src, dst;
    rc = open(from, name, KEY_READ, src);
    if (rc == ERROR_SUCCESS) rc = RegKey::create(to, name, dst);
    if (rc == ERROR_SUCCESS) rc = copy_tree(src.get(), dst.get());
    if (rc != ERROR_SUCCESS) return rc;
  }
}

}  // namespace

WINBASEAPI LSTATUS WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return winplat::edge::status("SHDeleteKeyW", [&]() -> LSTATUS {
  if (pszSubKey && *pszSubKey) return RegDeleteTreeW(hkey, pszSubKey);
  LSTATUS rc = RegDeleteTreeW(hkey, nullptr);
  return rc == ERROR_SUCCESS ? RegDeleteKeyW(hkey, u"") : rc;
  });
}

WINBASEAPI LSTATUS WINAPI SHDeleteEmptyKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return winplat::edge::status("SHDeleteEmptyKeyW", [&]() -> LSTATUS {
  RegKey key;
  LSTATUS rc = open(hkey, pszSubKey, KEY_READ, key);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD subkeys = 0, values = 0;
  rc = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                        nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  if (subkeys || values) return ERROR_KEY_HAS_CHILDREN;
  return RegDeleteKeyW(hkey, pszSubKey ? pszSubKey : u"");
  });
}

WINBASEAPI LSTATUS WINAPI SHDeleteValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue) {
  return winplat::edge::status("SHDeleteValueW", [&]() -> LSTATUS {
  RegKey key;
  LSTATUS rc = open(hkey, pszSubKey, KEY_SET_VALUE, key);
  return rc == ERROR_SUCCESS ? RegDeleteValueW(key.get(), pszValue) : rc;
  });
}

WINBASEAPI LSTATUS WINAPI SHGetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD* pdwType, void* pvData,
                                      DWORD* pcbData) {
  return winplat::edge::status("SHGetValueW", [&]() -> LSTATUS {
  RegKey key;
  LSTATUS rc = open(hkey, pszSubKey, KEY_QUERY_VALUE, key);
  return rc == ERROR_SUCCESS ? query_expanded(key.get(), pszValue, pdwType, pvData, pcbData) : rc;
  });
}

WINBASEAPI LSTATUS WINAPI SHSetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD dwType, LPCVOID pvData,
                                      DWORD cbData) {
  return winplat::edge::status("SHSetValueW", [&]() -> LSTATUS {
  RegKey key;
  LSTATUS rc = RegKey::create(hkey, winplat::wview(pszSubKey), key, KEY_SET_VALUE);
  return rc == ERROR_SUCCESS ? RegSetValueExW(key.get(), pszValue, 0, dwType, static_cast<const BYTE*>(pvData), cbData)
                             : rc;
  });
}

WINBASEAPI LSTATUS WINAPI SHCopyKeyW(HKEY hkeySrc, LPCWSTR pszSrcSubKey, HKEY hkeyDest, DWORD) {
  return winplat::edge::status("SHCopyKeyW", [&]() -> LSTATUS {
  RegKey src;
  LSTATUS rc = open(hkeySrc, pszSrcSubKey, KEY_READ, src);
  return rc == ERROR_SUCCESS ? copy_tree(src.get(), hkeyDest) : rc;
  });
}
