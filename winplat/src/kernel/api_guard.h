// The edge of every exported kernel function: no C++ exception leaves it.
#pragma once
#include <windows.h>

#include <cxxabi.h>

#include <new>

namespace winplat::kernel {

// Runs body; an exception becomes the Windows failure value with the last error set. The forced unwind
// of ExitThread passes through untouched.
template <class R, class F>
R guarded(R failure, F&& body) {
  try {
    return body();
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    SetLastError(ERROR_GEN_FAILURE);
  }
  return failure;
}

inline BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace winplat::kernel
