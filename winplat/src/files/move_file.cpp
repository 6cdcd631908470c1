// MoveFileW and MoveFileExW: renames within drive C:, replacing a target when asked, or recorded for
// the next restart.
#include <cstdio>
#include <cerrno>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "files/attribute_store.h"
#include "files/errno_map.h"
#include "files/file_rights.h"
#include "files/pending_renames.h"
#include "files/share_table.h"
#include "files/win_path.h"

using namespace winplat::files;

namespace {

// A rename opens the source (and a replaced target) for DELETE, sharing everything.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Where the rename goes on the host; a target that is the source under another case keeps the new
// spelling.
DWORD check_target(const WinPath& dst, const HostInfo& source, DWORD flags, std::filesystem::path& target,
                   std::optional<FileKey>& replaced) {
  target = dst.host;
  auto existing = host_info(dst.host);
  if (!existing) {
    if (!parent_exists(dst)) return ERROR_PATH_NOT_FOUND;
    return check_create(dst, source.is_dir);
  }
  if (existing->key == source.key) {
    target = dst.host.parent_path() / winplat::to_utf8(dst.leaf());
    return ERROR_SUCCESS;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return ERROR_ALREADY_EXISTS;
  if (existing->is_dir || source.is_dir || is_read_only(*existing)) return ERROR_ACCESS_DENIED;
  DWORD err = check_delete(dst, false);
  if (err == ERROR_SUCCESS) err = check_create(dst, false);
  if (err == ERROR_SUCCESS) err = share_check(existing->key, DELETE, kShareAll);
  if (err == ERROR_SUCCESS) replaced = existing->key;
  return err;
}

// Across host file systems a file moves by copy and delete, when the caller allows it.
DWORD copy_then_delete(const WinPath& src, const WinPath& dst, DWORD flags) {
  if (!(flags & MOVEFILE_COPY_ALLOWED)) return kErrorNotSameDevice;
  if (!CopyFileW(src.full.c_str(), dst.full.c_str(), !(flags & MOVEFILE_REPLACE_EXISTING))) return GetLastError();
  return DeleteFileW(src.full.c_str()) ? ERROR_SUCCESS : GetLastError();
}

DWORD move_now(const WinPath& src, const WinPath& dst, DWORD flags) {
  auto source = host_info(src.host);
  if (!source) return missing_error(src);
  if (src.is_root()) return ERROR_ACCESS_DENIED;
  DWORD err = check_delete(src, source->is_dir);
  if (err == ERROR_SUCCESS) err = share_check(source->key, DELETE, kShareAll);
  if (err != ERROR_SUCCESS) return err;
  std::filesystem::path target;
  std::optional<FileKey> replaced;
  if ((err = check_target(dst, *source, flags, target, replaced)) != ERROR_SUCCESS) return err;
  if (std::rename(src.host.c_str(), target.c_str()) == 0) {
    if (replaced) forget_file(*replaced);
    return ERROR_SUCCESS;
  }
  if (errno == EXDEV && !source->is_dir) return copy_then_delete(src, dst, flags);
  return win32_error_from_errno(errno);
}

DWORD move_later(const WCHAR* from, const WCHAR* to, DWORD flags) {
  if (flags & MOVEFILE_COPY_ALLOWED) return ERROR_INVALID_PARAMETER;
  // Only an administrator may change what happens at the next start.
  if (!winplat::machine::effective_identity().admin) return ERROR_ACCESS_DENIED;
  WinPath src, dst;
  DWORD err = resolve_path(from, src);
  if (err != ERROR_SUCCESS) return err;
  if (!to) return record_pending_rename(src.full, std::nullopt, false);
  if ((err = resolve_path(to, dst)) != ERROR_SUCCESS) return err;
  return record_pending_rename(src.full, dst.full, flags & MOVEFILE_REPLACE_EXISTING);
}

DWORD move_file(const WCHAR* from, const WCHAR* to, DWORD flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return move_later(from, to, flags);
  if (!to) return ERROR_INVALID_PARAMETER;
  WinPath src, dst;
  DWORD err = resolve_path(from, src);
  if (err == ERROR_SUCCESS) err = resolve_path(to, dst);
  if (err != ERROR_SUCCESS) return err;
  return move_now(src, dst, flags);
}

}  // namespace

WINBASEAPI BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  return winplat::edge::call("MoveFileExW", FALSE,
                             [&] { return result_of(move_file(lpExistingFileName, lpNewFileName, dwFlags)); });
}

WINBASEAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return winplat::edge::call("MoveFileW", FALSE,
                 [&] { return result_of(move_file(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED)); });
}
