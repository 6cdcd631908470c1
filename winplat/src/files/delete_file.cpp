// DeleteFileW, CreateDirectoryW and RemoveDirectoryW.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/attribute_store.h"
#include "files/errno_map.h"
#include "files/file_rights.h"
#include "files/share_table.h"
#include "files/win_path.h"

using namespace winplat::files;

namespace {

// A delete opens the file for DELETE sharing everything: it fails only against opens that do not
// grant FILE_SHARE_DELETE.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD delete_file(const WCHAR* name) {
  WinPath p;
  DWORD err = resolve_path(name, p);
  if (err != ERROR_SUCCESS) return err;
  auto info = host_info(p.host);
  if (!info) return missing_error(p);
  if (info->is_dir) return ERROR_ACCESS_DENIED;
  if (is_read_only(*info)) return ERROR_ACCESS_DENIED;
  if ((err = check_delete(p, false)) != ERROR_SUCCESS) return err;
  if ((err = share_check(info->key, DELETE, kShareAll)) != ERROR_SUCCESS) return err;
  if (::unlink(p.host.c_str()) != 0) return win32_error_from_errno(errno);
  forget_file(info->key);
  return ERROR_SUCCESS;
}

DWORD create_directory(const WCHAR* name, const SECURITY_ATTRIBUTES* sa) {
  WinPath p;
  DWORD err = resolve_path(name, p);
  if (err != ERROR_SUCCESS) return err;
  auto given = given_descriptor(sa, err);
  if (err != ERROR_SUCCESS) return err;
  if (host_info(p.host)) return ERROR_ALREADY_EXISTS;
  if (!parent_exists(p)) return ERROR_PATH_NOT_FOUND;
  if ((err = check_create(p, true)) != ERROR_SUCCESS) return err;
  if (::mkdir(p.host.c_str(), 0777) != 0) return errno == EEXIST ? ERROR_ALREADY_EXISTS : win32_error_from_errno(errno);
  if (auto info = host_info(p.host)) {
    store_new_file(*info, 0);
    assign_descriptor(p, *info, given);
  }
  return ERROR_SUCCESS;
}

DWORD remove_directory(const WCHAR* name) {
  WinPath p;
  DWORD err = resolve_path(name, p);
  if (err != ERROR_SUCCESS) return err;
  auto info = host_info(p.host);
  if (!info) return missing_error(p);
  if (!info->is_dir) return ERROR_DIRECTORY;
  if (p.is_root() || is_read_only(*info)) return ERROR_ACCESS_DENIED;
  if ((err = check_delete(p, true)) != ERROR_SUCCESS) return err;
  if ((err = share_check(info->key, DELETE, kShareAll)) != ERROR_SUCCESS) return err;
  if (::rmdir(p.host.c_str()) != 0) return errno == EEXIST ? ERROR_DIR_NOT_EMPTY : win32_error_from_errno(errno);
  forget_file(info->key);
  return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  return winplat::edge::call("DeleteFileW", FALSE, [&] { return result_of(delete_file(lpFileName)); });
}

WINBASEAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return winplat::edge::call("CreateDirectoryW", FALSE,
                             [&] { return result_of(create_directory(lpPathName, lpSecurityAttributes)); });
}

WINBASEAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  return winplat::edge::call("RemoveDirectoryW", FALSE, [&] { return result_of(remove_directory(lpPathName)); });
}
