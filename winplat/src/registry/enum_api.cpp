// Enumerating sub-keys and values, and key statistics. Names go out in characters without the NUL;
// a buffer must hold the name and its NUL.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "registry/key_handles.h"
#include "registry/rights.h"
#include "registry/session.h"
#include "registry/value_copy.h"

using namespace winplat::registry;

namespace {

// Copies a name with its NUL when the buffer holds both; otherwise ERROR_MORE_DATA and no change.
LSTATUS copy_name(std::u16string_view name, LPWSTR out, LPDWORD chars) {
  if (*chars <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
  out[name.size()] = u'\0';
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

void put_time(PFILETIME out, uint64_t t) {
  if (!out) return;
  out->dwLowDateTime = static_cast<DWORD>(t);
  out->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

void put(LPDWORD out, DWORD v) {
  if (out) *out = v;
}

// A key's security descriptor as the machine's keys carry it (owner, group, a DACL of four entries).
constexpr DWORD kSecurityDescriptorSize = 152;

}  // namespace

WINBASEAPI LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                        LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  return winplat::edge::status("RegEnumKeyExW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    Session s(Mode::kRead, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_ENUMERATE_SUB_KEYS);
    auto child = s.store().child_at(key.id, dwIndex);
    if (!child) return ERROR_NO_MORE_ITEMS;
    if (lpClass && *lpcchClass <= child->cls.size()) return ERROR_MORE_DATA;
    if (LSTATUS rc = copy_name(child->name, lpName, lpcchName); rc != ERROR_SUCCESS) return rc;
    if (lpClass) copy_name(child->cls, lpClass, lpcchClass);
    put_time(lpftLastWriteTime, child->written);
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return winplat::edge::status("RegEnumValueW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    Session s(Mode::kRead, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_QUERY_VALUE);
    auto value = s.store().value_at(key.id, dwIndex);
    if (!value) return ERROR_NO_MORE_ITEMS;
    if (LSTATUS rc = copy_name(value->name, lpValueName, lpcchValueName); rc != ERROR_SUCCESS) return rc;
    put(lpType, value->type);
    return copy_out(value->data, lpData, lpcbData);
  });
}

WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                           LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  return winplat::edge::status("RegQueryInfoKeyW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
    Session s(Mode::kRead, hKey);
    OpenKey key = lookup_handle(s.store(), hKey);
    require(key, KEY_QUERY_VALUE);
    auto info = s.store().key(key.id);
    if (!info) return ERROR_KEY_DELETED;
    if (lpClass) {
      if (*lpcchClass <= info->cls.size()) {
        *lpcchClass = static_cast<DWORD>(info->cls.size());
        return ERROR_MORE_DATA;
      }
      copy_name(info->cls, lpClass, lpcchClass);
    } else if (lpcchClass) {
      *lpcchClass = static_cast<DWORD>(info->cls.size());
    }
    KeyStats st = s.store().stats(key.id);
    put(lpcSubKeys, st.subkeys);
    put(lpcbMaxSubKeyLen, st.max_subkey);
    put(lpcbMaxClassLen, st.max_class);
    put(lpcValues, st.values);
    put(lpcbMaxValueNameLen, st.max_value_name);
    put(lpcbMaxValueLen, st.max_value_data);
    put(lpcbSecurityDescriptor, kSecurityDescriptorSize);
    put_time(lpftLastWriteTime, info->written);
    return ERROR_SUCCESS;
  });
}
