// The exported edge of the file functions: no exception leaves, see base/api_edge.h.
#pragma once
#include <windows.h>

#include "base/api_edge.h"

namespace winplat::files {

using edge::fail;

// For BOOL functions whose body yields a Win32 error: TRUE on ERROR_SUCCESS.
inline BOOL result_of(DWORD error) {
  if (error != ERROR_SUCCESS) return fail<BOOL>(FALSE, error);
  return TRUE;
}

}  // namespace winplat::files
