// GetFileAttributesW, GetFileAttributesExW and SetFileAttributesW.
#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/attribute_store.h"
#include "files/file_rights.h"
#include "files/file_times.h"
#include "files/win_path.h"

using namespace winplat::files;

namespace {

// The existing file at path, or the error for a path that is bad or missing.
DWORD existing(const WCHAR* path, WinPath& p, HostInfo& info) {
  DWORD err = resolve_path(path, p);
  if (err != ERROR_SUCCESS) return err;
  auto found = host_info(p.host);
  if (!found) return missing_error(p);
  info = *found;
  return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  return winplat::edge::call("GetFileAttributesW", INVALID_FILE_ATTRIBUTES, [&]() -> DWORD {
    WinPath p;
    HostInfo info;
    DWORD err = existing(lpFileName, p, info);
    if (err != ERROR_SUCCESS) return fail(INVALID_FILE_ATTRIBUTES, err);
    return file_attributes(info);
  });
}

WINBASEAPI BOOL WINAPI GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                                            LPVOID lpFileInformation) {
  return winplat::edge::call("GetFileAttributesExW", FALSE, [&]() -> BOOL {
    if (fInfoLevelId != GetFileExInfoStandard) return fail(FALSE, ERROR_INVALID_PARAMETER);
    WinPath p;
    HostInfo info;
    DWORD err = existing(lpFileName, p, info);
    if (err != ERROR_SUCCESS) return fail(FALSE, err);
    if (!lpFileInformation) return fail(FALSE, ERROR_NOACCESS);
    uint64_t size = info.is_dir ? 0 : info.size;
    AttributeSnapshot table;
    *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation) = WIN32_FILE_ATTRIBUTE_DATA{
        table.attributes(info),
        to_filetime(table.creation_time(info)),
        to_filetime(filetime_from_unix_ns(info.atime_ns)),
        to_filetime(filetime_from_unix_ns(info.mtime_ns)),
        static_cast<DWORD>(size >> 32),
        static_cast<DWORD>(size),
    };
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  return winplat::edge::call("SetFileAttributesW", FALSE, [&]() -> BOOL {
    WinPath p;
    HostInfo info;
    DWORD err = existing(lpFileName, p, info);
    if (err != ERROR_SUCCESS) return fail(FALSE, err);
    if ((err = check_access(p, info.is_dir, FILE_WRITE_ATTRIBUTES)) != ERROR_SUCCESS) return fail(FALSE, err);
    // FILE_ATTRIBUTE_NORMAL only counts when it comes alone; DIRECTORY and the like cannot be set.
    store_attributes(info, dwFileAttributes & kSettableAttributes);
    return TRUE;
  });
}
