// The one edge of every exported Windows function: no C++ exception leaves it, and a fault switch of the
// function's name can make it fail.
//
//   return edge::call("CreateFileW", INVALID_HANDLE_VALUE, [&]() -> HANDLE { ... });  // sets last error
//   return edge::status("RegOpenKeyExW", [&]() -> LSTATUS { ... });                    // returns the code
//   return edge::hresult("CoCreateInstance", [&]() -> HRESULT { ... });                // HRESULT_FROM_WIN32
//   return edge::always("lstrlenW", 0, [&]() -> int { ... });                          // cannot fail
//   edge::run("Sleep", [&] { ... });                                                   // void
//
// Inside, `throw edge::Failure{ERROR_INVALID_PARAMETER}` ends the call with that code; std::bad_alloc gives
// ERROR_NOT_ENOUGH_MEMORY; anything else the call's own code (`other`, ERROR_GEN_FAILURE unless given).
// glibc's forced unwind (ExitThread, pthread_exit, cancellation) passes through untouched.
//
// Fault switches: a new export gets its switch by going through one of the forms above under its exported
// name (nothing to register); tests arm it with FailNext("Name", error) or, for another process, machine.ini
// [faults] Name=error[,after[,times]]. Inner code never asks TakeFault for an exported name a second time.
#pragma once
#include <windows.h>
#include <winplat/control.h>

#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>

namespace winplat::edge {

// Thrown by inner code to end the exported call with `code`.
struct Failure {
  DWORD code;
};

namespace detail {
// True while a switch may fire: one is armed in-process, machine.ini [faults] names one, or the machine
// settings changed since [faults] was last read.
WINPLAT_EXPORT extern std::atomic<bool> g_faults_live;
void machine_settings_changed();
}  // namespace detail

// The fault switch `name`: one relaxed load when nothing is armed.
inline std::optional<DWORD> fault(std::string_view name) {
  if (!detail::g_faults_live.load(std::memory_order_relaxed)) return std::nullopt;
  return TakeFault(name);
}

template <class R>
R fail(R failure, DWORD error) {
  SetLastError(error);
  return failure;
}

inline BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// For catch (...): glibc's forced unwind is no C++ exception (no exception object) and must go on.
inline void rethrow_forced_unwind() {
  if (!std::current_exception()) throw;
}

// Runs body; a failure of any kind is handed to `failed(code)`, whose result is returned.
template <class Failed, class Body>
auto guard(std::string_view name, DWORD other, Failed&& failed, Body&& body) -> decltype(body()) {
  try {
    if (auto code = name.empty() ? std::nullopt : fault(name)) return failed(*code);
    return body();
  } catch (const Failure& f) {
    return failed(f.code);
  } catch (const std::bad_alloc&) {
    return failed(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    rethrow_forced_unwind();
    return failed(other);
  }
}

// For functions that return `failure` and set the last error. R is what body returns.
template <class Body, class R = std::invoke_result_t<Body&>>
R call(std::string_view name, std::type_identity_t<R> failure, DWORD other, Body&& body) {
  return guard(name, other, [&](DWORD code) -> R { return fail(failure, code); }, body);
}

template <class Body, class R = std::invoke_result_t<Body&>>
R call(std::string_view name, std::type_identity_t<R> failure, Body&& body) {
  return call(name, failure, ERROR_GEN_FAILURE, body);
}

// For functions that cannot fail: a fired switch is taken and ignored; an exception gives `fallback`.
template <class Body, class R = std::invoke_result_t<Body&>>
R always(std::string_view name, std::type_identity_t<R> fallback, Body&& body) {
  auto ignore = [&]() -> R {
    (void)fault(name);
    return body();
  };
  return guard({}, ERROR_GEN_FAILURE, [&](DWORD code) -> R { return fail(fallback, code); }, ignore);
}

// For functions that return the error code itself (registry, printer data, network).
template <class Body>
auto status(std::string_view name, DWORD other, Body&& body) -> decltype(body()) {
  using R = decltype(body());
  return guard(name, other, [](DWORD code) -> R { return static_cast<R>(code); }, static_cast<Body&&>(body));
}

template <class Body>
auto status(std::string_view name, Body&& body) -> decltype(body()) {
  return status(name, ERROR_GEN_FAILURE, static_cast<Body&&>(body));
}

// For COM-style functions: the code as an HRESULT (an HRESULT thrown in a Failure passes as it is).
template <class Body>
HRESULT hresult(std::string_view name, Body&& body) {
  auto failed = [](DWORD code) -> HRESULT {
    return code == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : HRESULT_FROM_WIN32(code);
  };
  return guard(name, ERROR_GEN_FAILURE, failed, [&]() -> HRESULT { return body(); });
}

// For functions without a result, which cannot fail: a fired switch is taken and ignored, the body runs.
template <class Body>
void run(std::string_view name, Body&& body) {
  try {
    (void)fault(name);
    body();
  } catch (const Failure& f) {
    SetLastError(f.code);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    rethrow_forced_unwind();
    SetLastError(ERROR_GEN_FAILURE);
  }
}

}  // namespace winplat::edge
