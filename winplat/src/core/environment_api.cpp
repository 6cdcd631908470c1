// The environment-variable API over the process's Windows environment, with Windows' size rules: a
// value that fits returns its length, one that does not returns the size needed including the NUL.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "core/environment_store.h"

namespace env = winplat::environment;
namespace cp = winplat::codepage;

namespace {

bool valid_name(std::u16string_view name) { return !name.empty() && name.find(u'=', 1) == std::u16string_view::npos; }

// Copies value into a buffer of `size` units: its length when it fits, else the size needed with the NUL.
template <class C>
DWORD copy_value(const std::basic_string<C>& value, C* buffer, DWORD size) {
  if (!buffer || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
  value.copy(buffer, value.size());
  buffer[value.size()] = 0;
  if (value.empty()) SetLastError(ERROR_SUCCESS);  // tells an empty value from a missing one
  return static_cast<DWORD>(value.size());
}

// ExpandEnvironmentStrings counts the NUL both when the result fits and when it does not.
template <class C>
DWORD copy_expanded(const std::basic_string<C>& text, C* buffer, DWORD size) {
  auto needed = static_cast<DWORD>(text.size() + 1);
  if (buffer && size >= needed) {
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
  }
  return needed;
}

DWORD fail(DWORD error) {
  SetLastError(error);
  return 0;
}

struct Blocks {
  std::mutex lock;
  std::set<LPWCH> live;
};
Blocks& blocks() {
  static auto* b = new Blocks;
  return *b;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  return winplat::edge::call("GetEnvironmentVariableW", 0, [&]() -> DWORD {
    auto value = lpName ? env::get(winplat::wview(lpName)) : std::nullopt;
    if (!value) return fail(ERROR_ENVVAR_NOT_FOUND);
    return copy_value(*value, lpBuffer, nSize);
  });
}

WINBASEAPI DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  return winplat::edge::call("GetEnvironmentVariableA", 0, [&]() -> DWORD {
    auto value = lpName ? env::get(cp::to_wide(lpName)) : std::nullopt;
    if (!value) return fail(ERROR_ENVVAR_NOT_FOUND);
    return copy_value(cp::to_narrow(*value), lpBuffer, nSize);
  });
}

WINBASEAPI BOOL WINAPI SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
  return winplat::edge::call("SetEnvironmentVariableW", FALSE, [&]() -> BOOL {
    if (!lpName || !valid_name(winplat::wview(lpName))) return static_cast<BOOL>(fail(ERROR_INVALID_PARAMETER));
    env::set(winplat::wview(lpName), lpValue ? std::optional(winplat::wview(lpValue)) : std::nullopt);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  return winplat::edge::call("SetEnvironmentVariableA", FALSE, [&]() -> BOOL {
    std::u16string name = lpName ? cp::to_wide(lpName) : std::u16string();
    if (!lpName || !valid_name(name)) return static_cast<BOOL>(fail(ERROR_INVALID_PARAMETER));
    if (!lpValue) return SetEnvironmentVariableW(name.c_str(), nullptr);
    return SetEnvironmentVariableW(name.c_str(), cp::to_wide(lpValue).c_str());
  });
}

WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize) {
  return winplat::edge::call("ExpandEnvironmentStringsW", 0, [&]() -> DWORD {
    if (!lpSrc) return fail(ERROR_INVALID_PARAMETER);
    return copy_expanded(env::expand(winplat::wview(lpSrc)), lpDst, nSize);
  });
}

WINBASEAPI DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  return winplat::edge::call("ExpandEnvironmentStringsA", 0, [&]() -> DWORD {
    if (!lpSrc) return fail(ERROR_INVALID_PARAMETER);
    return copy_expanded(cp::to_narrow(env::expand(cp::to_wide(lpSrc))), lpDst, nSize);
  });
}

WINBASEAPI LPWCH WINAPI GetEnvironmentStringsW(void) {
  return winplat::edge::call("GetEnvironmentStringsW", nullptr, [&]() -> LPWCH {
    std::u16string text = env::block();
    auto* copy = static_cast<LPWCH>(std::malloc(text.size() * sizeof(WCHAR)));
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    std::lock_guard guard(blocks().lock);
    blocks().live.insert(copy);
    return copy;
  });
}

WINBASEAPI BOOL WINAPI FreeEnvironmentStringsW(LPWCH penv) {
  return winplat::edge::call("FreeEnvironmentStringsW", FALSE, [&]() -> BOOL {
  std::lock_guard guard(blocks().lock);
  if (!penv || blocks().live.erase(penv) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::free(penv);
  return TRUE;
  });
}
