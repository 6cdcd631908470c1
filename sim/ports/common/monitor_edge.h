// The edge of a monitor's entry points: no C++ exception leaves them, and the fault switch
// "<module>!<function>" (FailNext or machine.ini [faults]) makes a call fail with its error.
#pragma once
#include <windows.h>
#include <winplat/control.h>

#include <new>
#include <string>
#include <string_view>

namespace sim::ports {

// Thrown inside an entry point to fail it with `code`.
struct PortFailure {
  DWORD code;
};

inline std::string SwitchName(std::string_view module, std::string_view function) {
  return std::string(module) + "!" + std::string(function);
}

// For entry points that return a BOOL and set the last error. A body that returns false has set it.
template <class Body>
BOOL Guard(std::string_view module, std::string_view function, Body&& body) {
  DWORD code = ERROR_GEN_FAILURE;
  try {
    if (auto fault = winplat::TakeFault(SwitchName(module, function))) {
      code = *fault;
    } else {
      return body() ? TRUE : FALSE;
    }
  } catch (const PortFailure& f) {
    code = f.code;
  } catch (const std::bad_alloc&) {
    code = ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
  }
  SetLastError(code);
  return FALSE;
}

// For entry points that return the error code (Xcv data).
template <class Body>
DWORD GuardStatus(std::string_view module, std::string_view function, Body&& body) {
  try {
    if (auto fault = winplat::TakeFault(SwitchName(module, function))) return *fault;
    return body();
  } catch (const PortFailure& f) {
    return f.code;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace sim::ports
