// The exported edge of the module and resource functions: no exception leaves, failures set the last
// error, and a fault switch of the function's name can make it fail.
#pragma once
#include <windows.h>
#include <winplat/control.h>

#include <new>
#include <string_view>

namespace winplat::modules {

template <class R>
R fail(R failure, DWORD error) {
  SetLastError(error);
  return failure;
}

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

}  // namespace winplat::modules
