// GetFullPathNameW, GetLongPathNameW, GetShortPathNameW and the current directory.
#include "base/api_edge.h"
#include "base/paths.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "files/host_file.h"
#include "files/string_out.h"
#include "files/win_path.h"

using namespace winplat::files;

namespace {

bool ends_with_sep(std::u16string_view s) { return !s.empty() && (s.back() == u'\\' || s.back() == u'/'); }

// This machine keeps no 8.3 aliases, so the long and the short name of an existing path are the name
// as given.
DWORD same_name_if_exists(LPCWSTR path, LPWSTR out, DWORD size) {
  if (!path) return fail(DWORD{0}, ERROR_INVALID_PARAMETER);
  WinPath p;
  DWORD err = resolve_path(path, p);
  if (err != ERROR_SUCCESS) return fail(DWORD{0}, err);
  if (!host_info(p.host)) return fail(DWORD{0}, missing_error(p));
  std::u16string given(winplat::wview(path));  // copied first: out may be the same buffer
  return copy_out(given, out, size);
}

}  // namespace

WINBASEAPI DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  return winplat::edge::call("GetFullPathNameW", DWORD{0}, [&]() -> DWORD {
    std::u16string_view name = winplat::wview(lpFileName);
    auto full = winplat::paths::full_path(name);
    if (!full) return fail(DWORD{0}, name.empty() ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
    // A trailing separator stays (the result then names a folder and has no file part).
    if (ends_with_sep(name) && !ends_with_sep(*full)) *full += u'\\';
    DWORD n = copy_out(*full, lpBuffer, nBufferLength);
    if (n < nBufferLength && lpFilePart) {
      size_t cut = full->rfind(u'\\');
      *lpFilePart = cut + 1 < full->size() ? lpBuffer + cut + 1 : nullptr;
    }
    return n;
  });
}

WINBASEAPI DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  return winplat::edge::call("GetLongPathNameW", DWORD{0},
                             [&] { return same_name_if_exists(lpszShortPath, lpszLongPath, cchBuffer); });
}

WINBASEAPI DWORD WINAPI GetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer) {
  return winplat::edge::call("GetShortPathNameW", DWORD{0},
                             [&] { return same_name_if_exists(lpszLongPath, lpszShortPath, cchBuffer); });
}

WINBASEAPI DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return winplat::edge::call("GetCurrentDirectoryW", DWORD{0},
                 [&] { return copy_out(winplat::paths::current_directory(), lpBuffer, nBufferLength); });
}

WINBASEAPI BOOL WINAPI SetCurrentDirectoryW(LPCWSTR lpPathName) {
  return winplat::edge::call("SetCurrentDirectoryW", FALSE, [&]() -> BOOL {
    WinPath p;
    DWORD err = resolve_path(lpPathName, p);
    if (err != ERROR_SUCCESS) return fail(FALSE, err);
    auto info = host_info(p.host);
    if (!info) return fail(FALSE, missing_error(p));
    if (!info->is_dir) return fail(FALSE, ERROR_DIRECTORY);
    winplat::paths::set_current_directory(p.full);
    return TRUE;
  });
}
