// ReadFile, WriteFile, FlushFileBuffers and GetFileType on any handle that serves I/O.
#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/io_object.h"

using namespace winplat::files;

namespace {

std::shared_ptr<IoObject> io_of(HANDLE h) { return winplat::handle_as<IoObject>(h); }

BOOL transfer_result(DWORD err, DWORD done, LPDWORD count) {
  if (count) *count = done;
  return result_of(err);
}

}  // namespace

WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
  return winplat::edge::call("ReadFile", FALSE, [&]() -> BOOL {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    auto io = io_of(hFile);
    if (!io) return fail(FALSE, ERROR_INVALID_HANDLE);
    DWORD done = 0;
    DWORD err = io->read(lpBuffer, nNumberOfBytesToRead, done, lpOverlapped);
    return transfer_result(err, done, lpNumberOfBytesRead);
  });
}

WINBASEAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                                 LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  return winplat::edge::call("WriteFile", FALSE, [&]() -> BOOL {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    auto io = io_of(hFile);
    if (!io) return fail(FALSE, ERROR_INVALID_HANDLE);
    DWORD length = nNumberOfBytesToWrite;
    if (io->file_type() != FILE_TYPE_DISK) {
      if (auto cap = winplat::TakeShortWrite("WriteFile"); cap && *cap < length) length = *cap;
    }
    DWORD done = 0;
    DWORD err = io->write(lpBuffer, length, done, lpOverlapped);
    return transfer_result(err, done, lpNumberOfBytesWritten);
  });
}

WINBASEAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  return winplat::edge::call("FlushFileBuffers", FALSE, [&]() -> BOOL {
    auto io = io_of(hFile);
    if (!io) return fail(FALSE, ERROR_INVALID_HANDLE);
    return result_of(io->flush());
  });
}

WINBASEAPI DWORD WINAPI GetFileType(HANDLE hFile) {
  return winplat::edge::call("GetFileType", DWORD{FILE_TYPE_UNKNOWN}, [&]() -> DWORD {
    auto io = io_of(hFile);
    if (!io) return fail(DWORD{FILE_TYPE_UNKNOWN}, ERROR_INVALID_HANDLE);
    SetLastError(NO_ERROR);  // FILE_TYPE_UNKNOWN with NO_ERROR would mean a valid handle of no known type
    return io->file_type();
  });
}
