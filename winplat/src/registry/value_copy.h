// The two-call size protocol of the value queries: no buffer → the size; a buffer too small →
// ERROR_MORE_DATA with the size needed; otherwise the bytes and their count.
#pragma once
#include <windows.h>

#include <cstring>
#include <span>

namespace winplat::registry {

inline LSTATUS copy_out(std::span<const BYTE> data, LPBYTE out, LPDWORD size) {
  if (!size) return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(data.size());
  if (out && *size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  if (out && need) std::memcpy(out, data.data(), need);
  *size = need;
  return ERROR_SUCCESS;
}

}  // namespace winplat::registry
