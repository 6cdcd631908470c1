// Entry-point plumbing of the spooler functions: no C++ exception leaves them, failures set the last
// error and return what Windows prescribes.
#pragma once
#include <windows.h>

#include <new>

namespace winplat::spool {

inline constexpr DWORD kInternalError = 1359;  // ERROR_INTERNAL_ERROR

inline BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Runs body; an exception becomes `failure` with ERROR_NOT_ENOUGH_MEMORY (allocation) or
// ERROR_INTERNAL_ERROR as the last error.
template <class R, class F>
R guarded(R failure, F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(kInternalError);
  }
  return failure;
}

// For the printer-data functions, which return the error code itself.
template <class F>
DWORD guarded_status(F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return kInternalError;
  }
}

}  // namespace winplat::spool
