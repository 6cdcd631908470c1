// Failure helper of the exported drawing services; their edge is base/api_edge.h.
#pragma once
#include <windows.h>

namespace winplat::engine {

inline bool invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace winplat::engine
