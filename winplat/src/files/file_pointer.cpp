// The file pointer and size of a disk file handle.
#include <unistd.h>

#include <cerrno>

#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/errno_map.h"
#include "files/file_object.h"
#include "files/host_file.h"

using namespace winplat::files;

namespace {

constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};  // FILE_BEGIN, FILE_CURRENT, FILE_END

// Moves the pointer; a position before the start fails with ERROR_NEGATIVE_SEEK and leaves it unchanged.
DWORD move_pointer(FileObject& f, int64_t distance, DWORD method, int64_t& position) {
  if (method > FILE_END) return ERROR_INVALID_PARAMETER;
  int64_t base = 0;
  if (method == FILE_CURRENT) base = ::lseek(f.fd(), 0, SEEK_CUR);
  if (method == FILE_END) {
    auto info = host_info(f.fd());
    base = info ? static_cast<int64_t>(info->size) : -1;
  }
  if (base < 0) return win32_error_from_errno(errno);
  if (distance < 0 && base + distance < 0) return ERROR_NEGATIVE_SEEK;
  position = ::lseek(f.fd(), static_cast<off_t>(distance), kWhence[method]);
  return position < 0 ? win32_error_from_errno(errno) : ERROR_SUCCESS;
}

DWORD size_of(HANDLE h, uint64_t& size) {
  auto f = file_of(h);
  if (!f) return ERROR_INVALID_HANDLE;
  auto info = host_info(f->fd());
  if (!info) return ERROR_INVALID_HANDLE;
  size = f->is_dir() ? 0 : info->size;
  return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod) {
  return winplat::edge::call("SetFilePointer", INVALID_SET_FILE_POINTER, [&]() -> DWORD {
    auto f = file_of(hFile);
    if (!f) return fail(INVALID_SET_FILE_POINTER, ERROR_INVALID_HANDLE);
    // Without the high part the distance is a signed 32-bit value.
    int64_t distance = lpDistanceToMoveHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<uint32_t>(lDistanceToMove))
                           : lDistanceToMove;
    int64_t position = 0;
    DWORD err = move_pointer(*f, distance, dwMoveMethod, position);
    if (err != ERROR_SUCCESS) return fail(INVALID_SET_FILE_POINTER, err);
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
    // A position whose low part is 0xFFFFFFFF is told apart from a failure by NO_ERROR.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(position & 0xFFFFFFFF);
  });
}

WINBASEAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                                        DWORD dwMoveMethod) {
  return winplat::edge::call("SetFilePointerEx", FALSE, [&]() -> BOOL {
    auto f = file_of(hFile);
    if (!f) return fail(FALSE, ERROR_INVALID_HANDLE);
    int64_t position = 0;
    DWORD err = move_pointer(*f, liDistanceToMove.QuadPart, dwMoveMethod, position);
    if (err != ERROR_SUCCESS) return fail(FALSE, err);
    if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
    return TRUE;
  });
}

WINBASEAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  return winplat::edge::call("GetFileSize", INVALID_FILE_SIZE, [&]() -> DWORD {
    uint64_t size = 0;
    DWORD err = size_of(hFile, size);
    if (err != ERROR_SUCCESS) return fail(INVALID_FILE_SIZE, err);
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size & 0xFFFFFFFF);
  });
}

WINBASEAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  return winplat::edge::call("GetFileSizeEx", FALSE, [&]() -> BOOL {
    uint64_t size = 0;
    DWORD err = size_of(hFile, size);
    if (err != ERROR_SUCCESS) return fail(FALSE, err);
    if (!lpFileSize) return fail(FALSE, ERROR_INVALID_PARAMETER);
    lpFileSize->QuadPart = static_cast<LONGLONG>(size);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  return winplat::edge::call("SetEndOfFile", FALSE, [&]() -> BOOL {
    auto f = file_of(hFile);
    if (!f) return fail(FALSE, ERROR_INVALID_HANDLE);
    if (f->is_dir()) return fail(FALSE, ERROR_INVALID_FUNCTION);
    if (!f->has(FILE_WRITE_DATA)) return fail(FALSE, ERROR_ACCESS_DENIED);
    off_t at = ::lseek(f->fd(), 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(f->fd(), at) != 0) return fail(FALSE, win32_error_from_errno(errno));
    return TRUE;
  });
}
