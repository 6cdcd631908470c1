// LoadLibraryW/A, LoadLibraryExW/A and FreeLibrary.
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "modules/api_edge.h"
#include "modules/loader.h"
#include "modules/virtual_registry.h"

using namespace winplat::modules;

namespace {

constexpr DWORD kDataFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;
constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                               LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                               LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
constexpr DWORD kKnownFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH |
                              LOAD_IGNORE_CODE_AUTHZ_LEVEL | LOAD_LIBRARY_REQUIRE_SIGNED_TARGET |
                              LOAD_LIBRARY_SAFE_CURRENT_DIRS | kDataFlags | kSearchFlags;

bool flags_valid(DWORD flags) {
  if (flags & ~kKnownFlags) return false;
  return !((flags & LOAD_WITH_ALTERED_SEARCH_PATH) && (flags & kSearchFlags));
}

HMODULE load(std::u16string_view name, DWORD flags) {
  std::lock_guard guard(loader_lock());
  const bool as_data = (flags & kDataFlags) != 0;
  Found found;
  if (DWORD err = find_library(name, flags, as_data, found); err != ERROR_SUCCESS) return fail<HMODULE>(nullptr, err);
  Module* m = nullptr;
  if (found.virt) {
    m = virtual_module_record(*found.virt);
    add_reference(*m);
  } else if (found.loaded) {
    m = found.loaded;
    add_reference(*m);
  } else {
    DWORD err = as_data ? load_data(found, flags, m) : load_image(found, flags, m);
    if (err != ERROR_SUCCESS) return fail<HMODULE>(nullptr, err);
  }
  return m->hmodule();
}

}  // namespace

WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  return winplat::edge::call("LoadLibraryExW", static_cast<HMODULE>(nullptr), [&]() -> HMODULE {
    if (!lpLibFileName || hFile || !flags_valid(dwFlags)) return fail<HMODULE>(nullptr, ERROR_INVALID_PARAMETER);
    if (!*lpLibFileName) return fail<HMODULE>(nullptr, ERROR_MOD_NOT_FOUND);
    return load(winplat::wview(lpLibFileName), dwFlags);
  });
}

WINBASEAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) {
  return winplat::edge::call("LoadLibraryW", nullptr, [&]() -> HMODULE {
  return LoadLibraryExW(lpLibFileName, nullptr, 0);
  });
}

WINBASEAPI HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  return winplat::edge::call("LoadLibraryExA", static_cast<HMODULE>(nullptr), [&]() -> HMODULE {
    if (!lpLibFileName) return fail<HMODULE>(nullptr, ERROR_INVALID_PARAMETER);
    std::u16string wide = winplat::codepage::to_wide(lpLibFileName);
    return LoadLibraryExW(wide.c_str(), hFile, dwFlags);
  });
}

WINBASEAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  return winplat::edge::call("LoadLibraryA", nullptr,
                             [&]() -> HMODULE { return LoadLibraryExA(lpLibFileName, nullptr, 0); });
}

WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  return winplat::edge::call("FreeLibrary", FALSE, [&]() -> BOOL {
    std::lock_guard guard(loader_lock());
    Module* m = hLibModule ? find_module(hLibModule) : nullptr;
    if (!m) return fail<BOOL>(FALSE, ERROR_MOD_NOT_FOUND);
    release(*m);
    return TRUE;
  });
}

WINBASEAPI void WINAPI FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode) {
  (void)winplat::edge::fault("FreeLibraryAndExitThread");  // cannot fail: taken and ignored
  FreeLibrary(hLibModule);
  ExitThread(dwExitCode);
}
