// The frame of an exported drawing service: no C++ exception leaves it, a failure sets the last error.
#pragma once
#include <windows.h>

#include <new>

namespace winplat::engine {

template <class F>
BOOL guarded(F&& draw) {
  try {
    return draw() ? TRUE : FALSE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_INVALID_PARAMETER);
  }
  return FALSE;
}

inline bool invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace winplat::engine
