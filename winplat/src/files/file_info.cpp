// What a disk file handle tells about its file: attributes, times, identity.
#include <sys/stat.h>

#include <cerrno>

#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/attribute_store.h"
#include "files/errno_map.h"
#include "files/file_object.h"
#include "files/file_times.h"

using namespace winplat::files;

namespace {

// A fixed serial for drive C: of every machine.
constexpr DWORD kVolumeSerial = 0x5A3C19E4u;

// Zero leaves a time as it is; so does 0xFFFFFFFF:0xFFFFFFFF (which on Windows also stops later updates).
bool changes(const FILETIME* t) {
  if (!t) return false;
  uint64_t v = from_filetime(*t);
  return v != 0 && v != ~0ull;
}

struct timespec as_timespec(const FILETIME* t) {
  if (!changes(t)) return timespec{0, UTIME_OMIT};
  int64_t ns = unix_ns_from_filetime(from_filetime(*t));
  int64_t sec = ns / 1000000000LL, rem = ns % 1000000000LL;
  if (rem < 0) {
    rem += 1000000000LL;
    --sec;
  }
  return timespec{static_cast<time_t>(sec), static_cast<long>(rem)};
}

}  // namespace

WINBASEAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  return winplat::edge::call("GetFileInformationByHandle", FALSE, [&]() -> BOOL {
    auto f = file_of(hFile);
    if (!f) return fail(FALSE, ERROR_INVALID_HANDLE);
    auto info = host_info(f->fd());
    if (!info) return fail(FALSE, ERROR_INVALID_HANDLE);
    if (!lpFileInformation) return fail(FALSE, ERROR_NOACCESS);
    uint64_t size = info->is_dir ? 0 : info->size;
    *lpFileInformation = BY_HANDLE_FILE_INFORMATION{
        file_attributes(*info),
        to_filetime(file_creation_time(*info)),
        to_filetime(filetime_from_unix_ns(info->atime_ns)),
        to_filetime(filetime_from_unix_ns(info->mtime_ns)),
        kVolumeSerial,
        static_cast<DWORD>(size >> 32),
        static_cast<DWORD>(size),
        info->links,
        static_cast<DWORD>(info->key.ino >> 32),
        static_cast<DWORD>(info->key.ino),
    };
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                                   LPFILETIME lpLastWriteTime) {
  return winplat::edge::call("GetFileTime", FALSE, [&]() -> BOOL {
    auto f = file_of(hFile);
    if (!f) return fail(FALSE, ERROR_INVALID_HANDLE);
    auto info = host_info(f->fd());
    if (!info) return fail(FALSE, ERROR_INVALID_HANDLE);
    if (lpCreationTime) *lpCreationTime = to_filetime(file_creation_time(*info));
    if (lpLastAccessTime) *lpLastAccessTime = to_filetime(filetime_from_unix_ns(info->atime_ns));
    if (lpLastWriteTime) *lpLastWriteTime = to_filetime(filetime_from_unix_ns(info->mtime_ns));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                                   const FILETIME* lpLastWriteTime) {
  return winplat::edge::call("SetFileTime", FALSE, [&]() -> BOOL {
    auto f = file_of(hFile);
    if (!f) return fail(FALSE, ERROR_INVALID_HANDLE);
    if (!f->has(FILE_WRITE_ATTRIBUTES)) return fail(FALSE, ERROR_ACCESS_DENIED);
    if (changes(lpLastAccessTime) || changes(lpLastWriteTime)) {
      struct timespec times[2] = {as_timespec(lpLastAccessTime), as_timespec(lpLastWriteTime)};
      if (::futimens(f->fd(), times) != 0) return fail(FALSE, win32_error_from_errno(errno));
    }
    if (changes(lpCreationTime)) {
      auto info = host_info(f->fd());
      if (!info) return fail(FALSE, ERROR_INVALID_HANDLE);
      store_creation_time(*info, from_filetime(*lpCreationTime));
    }
    return TRUE;
  });
}
