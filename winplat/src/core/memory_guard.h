// Keeps C++ exceptions inside the exported functions: the only ones our code can meet are
// allocation failures, which Windows reports as ERROR_NOT_ENOUGH_MEMORY and the failure value.
#pragma once
#include <windows.h>

namespace winplat {

template <class R, class Body>
R guarded(R failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

}  // namespace winplat
