#include "files/errno_map.h"

#include <cerrno>

namespace winplat::files {
namespace {


struct Mapping {
  int err;
  DWORD win32;
};

constexpr Mapping kMappings[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},   {ENOTDIR, ERROR_PATH_NOT_FOUND},  {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},     {EISDIR, ERROR_ACCESS_DENIED},    {EROFS, ERROR_WRITE_PROTECT},
    {EEXIST, ERROR_ALREADY_EXISTS},   {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},        {EMFILE, ERROR_TOO_MANY_OPEN_FILES}, {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},    {EINVAL, ERROR_INVALID_PARAMETER}, {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EBUSY, ERROR_BUSY},              {ENOMEM, ERROR_NOT_ENOUGH_MEMORY}, {EFBIG, ERROR_DISK_FULL},
    {EIO, ERROR_IO_DEVICE},           {EXDEV, kErrorNotSameDevice},
};

}  // namespace

DWORD win32_error_from_errno(int err) {
  for (const auto& m : kMappings)
    if (m.err == err) return m.win32;
  return ERROR_GEN_FAILURE;
}

}  // namespace winplat::files
