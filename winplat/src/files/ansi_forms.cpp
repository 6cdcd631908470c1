// The A forms: names in the machine's ANSI code page, converted and passed to the W forms.
#include <cstring>
#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "files/api_edge.h"

using namespace winplat::files;
using Wide = winplat::codepage::WideArg;

namespace {

// A name that does not fit its field is left empty rather than cut into another name.
void narrow_into(const WCHAR* from, CHAR* to, size_t size) {
  if (!winplat::codepage::narrow_into(winplat::wview(from), to, size).complete) to[0] = 0;
}

void to_ansi(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
  std::memset(a, 0, sizeof *a);
  a->dwFileAttributes = w.dwFileAttributes;
  a->ftCreationTime = w.ftCreationTime;
  a->ftLastAccessTime = w.ftLastAccessTime;
  a->ftLastWriteTime = w.ftLastWriteTime;
  a->nFileSizeHigh = w.nFileSizeHigh;
  a->nFileSizeLow = w.nFileSizeLow;
  a->dwReserved0 = w.dwReserved0;
  a->dwReserved1 = w.dwReserved1;
  narrow_into(w.cFileName, a->cFileName, MAX_PATH);
  narrow_into(w.cAlternateFileName, a->cAlternateFileName, 14);
}

}  // namespace

WINBASEAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  return winplat::edge::call("CreateFileA", INVALID_HANDLE_VALUE, [&] {
    return CreateFileW(Wide(lpFileName).get(), dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                       dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
  });
}

WINBASEAPI BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  return winplat::edge::call("CopyFileA", FALSE, [&] {
    return CopyFileW(Wide(lpExistingFileName).get(), Wide(lpNewFileName).get(), bFailIfExists);
  });
}

WINBASEAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  return winplat::edge::call("GetFileAttributesA", INVALID_FILE_ATTRIBUTES,
                             [&] { return GetFileAttributesW(Wide(lpFileName).get()); });
}

WINBASEAPI HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  return winplat::edge::call("FindFirstFileA", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    if (!lpFindFileData) return fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
    WIN32_FIND_DATAW wide;
    HANDLE h = FindFirstFileW(Wide(lpFileName).get(), &wide);
    if (h != INVALID_HANDLE_VALUE) to_ansi(wide, lpFindFileData);
    return h;
  });
}

WINBASEAPI BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  return winplat::edge::call("FindNextFileA", FALSE, [&]() -> BOOL {
    if (!lpFindFileData) return fail(FALSE, ERROR_INVALID_PARAMETER);
    WIN32_FIND_DATAW wide;
    if (!FindNextFileW(hFindFile, &wide)) return FALSE;
    to_ansi(wide, lpFindFileData);
    return TRUE;
  });
}
