// The exported edge of the file functions: no exception leaves, failures set the last error, and the
// named fault switches can make a call fail.
#pragma once
#include <windows.h>
#include <winplat/control.h>

#include <new>
#include <string_view>

namespace winplat::files {

template <class R>
R fail(R failure, DWORD error) {
  SetLastError(error);
  return failure;
}

// Runs body, returning `failure` with the last error set if it throws or if the fault switch `name` fires.
template <class R, class Body>
R guarded(std::string_view name, R failure, Body&& body) noexcept {
  try {
    if (auto fault = TakeFault(name)) return fail(failure, *fault);
    return body();
  } catch (const std::bad_alloc&) {
    return fail(failure, ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return fail(failure, ERROR_GEN_FAILURE);
  }
}

// For BOOL functions whose body yields a Win32 error: TRUE on ERROR_SUCCESS.
inline BOOL result_of(DWORD error) {
  if (error != ERROR_SUCCESS) return fail<BOOL>(FALSE, error);
  return TRUE;
}

}  // namespace winplat::files
