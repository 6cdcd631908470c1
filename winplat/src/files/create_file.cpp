// CreateFileW: opening and creating files and folders of drive C:, with Windows' dispositions, share
// modes and attributes.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "files/attribute_store.h"
#include "files/device_openers.h"
#include "files/errno_map.h"
#include "files/file_object.h"
#include "files/file_rights.h"

namespace winplat::files {
namespace {

constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA;

struct Request {
  WinPath path;
  DWORD access = 0;  // generic rights mapped, DELETE added for delete-on-close
  DWORD share = 0;
  DWORD disposition = 0;
  DWORD flags = 0;
  std::optional<security::Descriptor> descriptor;  // given for a new file
  bool truncates() const { return disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING; }
};

struct Opened {
  int fd = -1;
  bool existed = false;
  bool created = false;
  bool is_dir = false;
};

DWORD check_arguments(DWORD raw_access, DWORD disposition) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) return ERROR_INVALID_PARAMETER;
  // Truncation is a write: Windows refuses TRUNCATE_EXISTING on a handle that could not write.
  if (disposition == TRUNCATE_EXISTING && !(raw_access & (GENERIC_WRITE | FILE_WRITE_DATA | GENERIC_ALL)))
    return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

DWORD check_existing_dir(const Request& r) {
  if (r.disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  if (!(r.flags & FILE_FLAG_BACKUP_SEMANTICS) || r.truncates()) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

DWORD check_existing_file(const Request& r, const HostInfo& info) {
  if (r.disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  DWORD attrs = file_attributes(info);
  if ((attrs & FILE_ATTRIBUTE_READONLY) &&
      ((r.access & kWriteRights) || r.truncates() || (r.flags & FILE_FLAG_DELETE_ON_CLOSE)))
    return ERROR_ACCESS_DENIED;
  // Overwriting a hidden or system file must name those attributes again.
  DWORD kept = attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  if (r.disposition == CREATE_ALWAYS && (r.flags & kept) != kept) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

int host_open_flags(const Request& r, bool is_dir) {
  if (is_dir) return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  return ((r.access & kWriteRights) ? O_RDWR : O_RDONLY) | O_CLOEXEC;
}

// Opens the existing file or folder, or creates the file, as the disposition says.
DWORD open_host(const Request& r, Opened& out) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto info = host_info(r.path.host)) {
      DWORD err = info->is_dir ? check_existing_dir(r) : check_existing_file(r, *info);
      if (err == ERROR_SUCCESS)
        err = check_access(r.path, info->is_dir, r.access | (r.truncates() ? FILE_WRITE_DATA : 0));
      if (err != ERROR_SUCCESS) return err;
      out.fd = ::open(r.path.host.c_str(), host_open_flags(r, info->is_dir));
      if (out.fd < 0) return win32_error_from_errno(errno);
      out.existed = true;
      out.is_dir = info->is_dir;
      return ERROR_SUCCESS;
    }
    if (r.disposition == OPEN_EXISTING || r.disposition == TRUNCATE_EXISTING) return missing_error(r.path);
    if (!parent_exists(r.path) || r.path.is_root()) return ERROR_PATH_NOT_FOUND;
    if (DWORD err = check_create(r.path, false)) return err;
    out.fd = ::open(r.path.host.c_str(), host_open_flags(r, false) | O_CREAT | O_EXCL, 0666);
    if (out.fd >= 0) {
      out.created = true;
      return ERROR_SUCCESS;
    }
    if (errno != EEXIST) return win32_error_from_errno(errno);
    // Another process created it in between: treat it as existing.
  }
  return ERROR_SHARING_VIOLATION;
}

// Share check and registration; the truncation of an overwrite counts as a write.
DWORD register_share(const Request& r, const HostInfo& info, std::unique_ptr<OpenShare>& entry) {
  if (r.truncates()) {
    DWORD err = share_check(info.key, r.access | FILE_WRITE_DATA, r.share);
    if (err != ERROR_SUCCESS) return err;
  }
  return share_open(info.key, r.access, r.share, entry);
}

void undo_create(const Request& r, Opened& o) {
  ::close(o.fd);
  if (o.created) ::unlink(r.path.host.c_str());
}

DWORD finish_open(const Request& r, Opened& o, const HostInfo& info) {
  bool overwrite = o.existed && r.truncates();
  if (overwrite && ::ftruncate(o.fd, 0) != 0) return win32_error_from_errno(errno);
  // New and overwritten files take the attributes asked for, with ARCHIVE as Windows adds it; an
  // overwritten file keeps its descriptor, a new one takes the given one or its folder's.
  if (o.created || (overwrite && r.disposition == CREATE_ALWAYS)) {
    std::vector<BYTE> kept = o.created ? std::vector<BYTE>{} : AttributeSnapshot().descriptor(info);
    store_new_file(info, (r.flags & kSettableAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    if (o.created) assign_descriptor(r.path, info, r.descriptor);
    if (!kept.empty()) store_descriptor(info, kept);
  }
  return ERROR_SUCCESS;
}

HANDLE open_disk_file(const WCHAR* name, DWORD access, DWORD share, const SECURITY_ATTRIBUTES* sa, DWORD disposition,
                      DWORD flags) {
  DWORD err = check_arguments(access, disposition);
  if (err != ERROR_SUCCESS) return fail(INVALID_HANDLE_VALUE, err);
  Request r;
  if ((err = resolve_path(name, r.path)) != ERROR_SUCCESS) return fail(INVALID_HANDLE_VALUE, err);
  r.descriptor = given_descriptor(sa, err);
  if (err != ERROR_SUCCESS) return fail(INVALID_HANDLE_VALUE, err);
  r.access = map_generic_access(access) | ((flags & FILE_FLAG_DELETE_ON_CLOSE) ? DELETE : 0);
  r.share = share;
  r.disposition = disposition;
  r.flags = flags;
  Opened o;
  if ((err = open_host(r, o)) != ERROR_SUCCESS) return fail(INVALID_HANDLE_VALUE, err);
  auto info = host_info(o.fd);
  std::unique_ptr<OpenShare> entry;
  err = info ? register_share(r, *info, entry) : ERROR_GEN_FAILURE;
  if (err == ERROR_SUCCESS) err = finish_open(r, o, *info);
  if (err != ERROR_SUCCESS) {
    entry.reset();
    undo_create(r, o);
    return fail(INVALID_HANDLE_VALUE, err);
  }
  bool reports_existing = o.existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  HANDLE h = handle_insert(std::make_shared<FileObject>(o.fd, r.access, flags, std::move(r.path), o.is_dir,
                                                        std::move(entry)));
  SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace
}  // namespace winplat::files

using namespace winplat::files;

WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                     DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  return winplat::edge::call("CreateFileW", INVALID_HANDLE_VALUE, [&]() -> HANDLE {
    // Device names, and names a device takes on any server ("\\SERVER\pipe\...").
    if (DeviceOpener opener = find_device_opener(winplat::wview(lpFileName)))
      return opener(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                    dwFlagsAndAttributes, hTemplateFile);
    if (is_device_path(winplat::wview(lpFileName))) return fail(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
    return open_disk_file(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                          dwFlagsAndAttributes);
  });
}
