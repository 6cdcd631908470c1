// RegGetValueW: a value read with a type filter, REG_EXPAND_SZ expanded unless RRF_NOEXPAND, and
// strings always handed back terminated.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/key_handles.h"
#include "registry/key_path.h"
#include "registry/rights.h"
#include "registry/session.h"
#include "registry/value_copy.h"
#include "registry/value_text.h"

using namespace winplat::registry;

namespace {

struct TypeFilter {
  DWORD type, flag;
};
constexpr TypeFilter kFilters[] = {
    {REG_NONE, RRF_RT_REG_NONE},     {REG_SZ, RRF_RT_REG_SZ},       {REG_EXPAND_SZ, RRF_RT_REG_EXPAND_SZ},
    {REG_BINARY, RRF_RT_REG_BINARY}, {REG_DWORD, RRF_RT_REG_DWORD}, {REG_MULTI_SZ, RRF_RT_REG_MULTI_SZ},
    {REG_QWORD, RRF_RT_REG_QWORD},
};

// ERROR_UNSUPPORTED_TYPE unless the flags allow the type; binary data stands in for a DWORD or QWORD
// only with exactly that size.
LSTATUS check_type(const Value& v, DWORD types) {
  if (types == RRF_RT_ANY) return ERROR_SUCCESS;
  bool allowed = false;
  for (const auto& f : kFilters)
    if (f.type == v.type) allowed = (types & f.flag) != 0;
  if (!allowed) return ERROR_UNSUPPORTED_TYPE;
  if (v.type == REG_BINARY && types == RRF_RT_DWORD && v.data.size() != 4) return ERROR_DATATYPE_MISMATCH;
  if (v.type == REG_BINARY && types == RRF_RT_QWORD && v.data.size() != 8) return ERROR_DATATYPE_MISMATCH;
  return ERROR_SUCCESS;
}

Value read_value(HKEY hkey, LPCWSTR subkey, LPCWSTR name) {
  auto parts = split_subkey(subkey);
  Session s(Mode::kRead, hkey);
  OpenKey base = lookup_handle(s.store(), hkey);
  OpenKey key = parts.empty() ? base : open_key(s.store(), base, parts, KEY_QUERY_VALUE);
  require(key, KEY_QUERY_VALUE);
  auto value = s.store().value(key.id, winplat::wview(name));
  if (!value) fail(ERROR_FILE_NOT_FOUND);
  return *value;
}

LSTATUS get_value(HKEY hkey, LPCWSTR subkey, LPCWSTR name, DWORD flags, LPDWORD type, PVOID data, LPDWORD size) {
  DWORD types = flags & RRF_RT_ANY;
  bool expand = (flags & RRF_NOEXPAND) == 0;
  if (!types || (data && !size) || (types == RRF_RT_REG_EXPAND_SZ && expand)) return ERROR_INVALID_PARAMETER;
  Value v = read_value(hkey, subkey, name);
  if (v.type == REG_EXPAND_SZ && expand) v = expanded(v);
  if (LSTATUS rc = check_type(v, types); rc != ERROR_SUCCESS) return rc;
  terminate_strings(v);
  if (type) *type = v.type;
  return copy_out(v.data, static_cast<LPBYTE>(data), size);
}

}  // namespace

WINBASEAPI LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                                       PVOID pvData, LPDWORD pcbData) {
  DWORD capacity = pcbData ? *pcbData : 0;
  LSTATUS rc = winplat::edge::status("RegGetValueW", ERROR_REGISTRY_IO_FAILED, [&] {
    return get_value(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
  });
  if (rc != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
  return rc;
}
