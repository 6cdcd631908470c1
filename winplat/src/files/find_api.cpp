// FindFirstFileW, FindFirstFileExW, FindNextFileW and FindClose.
#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/find_files.h"

using namespace winplat::files;

namespace {

HANDLE start_find(const WCHAR* spec, const FindOptions& options, WIN32_FIND_DATAW* data) {
  if (!data) return fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
  std::vector<WIN32_FIND_DATAW> entries;
  DWORD err = find_entries(spec, options, entries);
  if (err != ERROR_SUCCESS) return fail(INVALID_HANDLE_VALUE, err);
  auto find = std::make_shared<FindObject>(std::move(entries));
  *data = *find->next();
  return winplat::handle_insert(find);
}

}  // namespace

WINBASEAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  return winplat::edge::call("FindFirstFileW", INVALID_HANDLE_VALUE,
                 [&] { return start_find(lpFileName, FindOptions{}, lpFindFileData); });
}

WINBASEAPI HANDLE WINAPI FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpFindFileData,
                                          FINDEX_SEARCH_OPS fSearchOp, LPVOID lpSearchFilter,
                                          DWORD dwAdditionalFlags) {
  return winplat::edge::call("FindFirstFileExW", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    if (fInfoLevelId != FindExInfoStandard && fInfoLevelId != FindExInfoBasic)
      return fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
    if (lpSearchFilter || fSearchOp == FindExSearchLimitToDevices || fSearchOp >= FindExSearchMaxSearchOp)
      return fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);
    FindOptions options;
    options.case_sensitive = dwAdditionalFlags & FIND_FIRST_EX_CASE_SENSITIVE;
    options.directories_only = fSearchOp == FindExSearchLimitToDirectories;
    return start_find(lpFileName, options, static_cast<WIN32_FIND_DATAW*>(lpFindFileData));
  });
}

WINBASEAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  return winplat::edge::call("FindNextFileW", FALSE, [&]() -> BOOL {
    auto find = winplat::handle_as<FindObject>(hFindFile);
    if (!find) return fail(FALSE, ERROR_INVALID_HANDLE);
    if (!lpFindFileData) return fail(FALSE, ERROR_INVALID_PARAMETER);
    const WIN32_FIND_DATAW* next = find->next();
    if (!next) return fail(FALSE, ERROR_NO_MORE_FILES);
    *lpFindFileData = *next;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI FindClose(HANDLE hFindFile) {
  return winplat::edge::call("FindClose", FALSE, [&]() -> BOOL {
    if (!winplat::handle_as<FindObject>(hFindFile)) return fail(FALSE, ERROR_INVALID_HANDLE);
    winplat::handle_remove(hFindFile);
    return TRUE;
  });
}
