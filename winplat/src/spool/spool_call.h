// Failure helpers of the spooler functions; the edge itself is base/api_edge.h.
#pragma once
#include <windows.h>

namespace winplat::spool {

inline constexpr DWORD kInternalError = 1359;  // ERROR_INTERNAL_ERROR

inline BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace winplat::spool
