// GetModuleHandleW/A/ExW, GetModuleFileNameW/A and DisableThreadLibraryCalls.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/paths.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "modules/api_edge.h"
#include "modules/image_scan.h"
#include "modules/library_search.h"
#include "modules/loader.h"

using namespace winplat::modules;

namespace {

constexpr DWORD kHandleExFlags = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT |
                                 GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS;

// A module in the process by name (".dll" added as LoadLibrary adds it) or by Windows path.
Module* module_by_name(std::u16string_view name) {
  std::u16string file = library_file_name(name);
  if (!has_directory(file)) return find_loaded_by_name(file);
  auto full = winplat::paths::full_path(file);
  return full ? find_loaded_by_path(*full) : nullptr;
}

Module* module_by_address(const void* address) {
  auto base = image_base_of(address);
  return base ? find_module(reinterpret_cast<HMODULE>(*base)) : nullptr;
}

// Copies the path the way Windows does: truncated to nSize units including the NUL, returning nSize and
// ERROR_INSUFFICIENT_BUFFER when it does not fit.
template <class Char>
DWORD copy_path(std::basic_string_view<Char> path, Char* out, DWORD size) {
  if (size == 0) return fail<DWORD>(0, ERROR_INSUFFICIENT_BUFFER);
  if (path.size() < size) {
    std::memcpy(out, path.data(), path.size() * sizeof(Char));
    out[path.size()] = 0;
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(out, path.data(), (size - 1) * sizeof(Char));
  out[size - 1] = 0;
  return fail<DWORD>(size, ERROR_INSUFFICIENT_BUFFER);
}

// The module's Windows path; false (last error set) for handles that are not loaded code.
bool module_path(HMODULE h, std::u16string& out) {
  std::lock_guard guard(loader_lock());
  Module* m = h ? find_module(h) : program_module();
  if (!m || m->kind == Kind::kData) return fail(false, ERROR_MOD_NOT_FOUND);
  out = m->kind == Kind::kProgram ? program_path() : m->path;
  return true;
}

}  // namespace

WINBASEAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  return winplat::edge::call("GetModuleHandleW", static_cast<HMODULE>(nullptr), [&]() -> HMODULE {
    std::lock_guard guard(loader_lock());
    Module* m = lpModuleName ? module_by_name(winplat::wview(lpModuleName)) : program_module();
    return m ? m->hmodule() : fail<HMODULE>(nullptr, ERROR_MOD_NOT_FOUND);
  });
}

WINBASEAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  return winplat::edge::call("GetModuleHandleA", static_cast<HMODULE>(nullptr), [&]() -> HMODULE {
    if (!lpModuleName) return GetModuleHandleW(nullptr);
    std::u16string wide = winplat::codepage::to_wide(lpModuleName);
    return GetModuleHandleW(wide.c_str());
  });
}

WINBASEAPI BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule) {
  return winplat::edge::call("GetModuleHandleExW", FALSE, [&]() -> BOOL {
    if (!phModule) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    *phModule = nullptr;
    constexpr DWORD kPinAndKeep = GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if ((dwFlags & ~kHandleExFlags) || (dwFlags & kPinAndKeep) == kPinAndKeep)
      return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    std::lock_guard guard(loader_lock());
    Module* m = nullptr;
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
      m = module_by_address(lpModuleName);
    else
      m = lpModuleName ? module_by_name(winplat::wview(lpModuleName)) : program_module();
    if (!m) return fail<BOOL>(FALSE, ERROR_MOD_NOT_FOUND);
    if (dwFlags & GET_MODULE_HANDLE_EX_FLAG_PIN)
      m->pinned = true;
    else if (!(dwFlags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT))
      add_reference(*m);
    *phModule = m->hmodule();
    return TRUE;
  });
}

WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  return winplat::edge::call("GetModuleFileNameW", DWORD{0}, [&]() -> DWORD {
    std::u16string path;
    if (!module_path(hModule, path)) return 0;
    if (!lpFilename && nSize) return fail<DWORD>(0, ERROR_INVALID_PARAMETER);
    return copy_path<char16_t>(path, lpFilename, nSize);
  });
}

WINBASEAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  return winplat::edge::call("GetModuleFileNameA", DWORD{0}, [&]() -> DWORD {
    std::u16string path;
    if (!module_path(hModule, path)) return 0;
    if (!lpFilename && nSize) return fail<DWORD>(0, ERROR_INVALID_PARAMETER);
    return copy_path<char>(winplat::codepage::to_narrow(path), lpFilename, nSize);
  });
}

WINBASEAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule) {
  return winplat::edge::call("DisableThreadLibraryCalls", FALSE, [&]() -> BOOL {
    std::lock_guard guard(loader_lock());
    Module* m = hLibModule ? find_module(hLibModule) : nullptr;
    if (!m || m->kind == Kind::kData) return fail<BOOL>(FALSE, ERROR_INVALID_HANDLE);
    m->thread_calls = false;
    return TRUE;
  });
}
