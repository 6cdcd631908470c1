#include "files/file_object.h"

#include <unistd.h>

#include <cerrno>

#include "files/attribute_store.h"
#include "files/errno_map.h"
#include "files/host_file.h"

namespace winplat::files {
namespace {

constexpr DWORD kStatusEndOfFile = 0xC0000011u;
constexpr DWORD kStatusUnsuccessful = 0xC0000001u;

uint64_t offset_of(const OVERLAPPED& ov) { return (static_cast<uint64_t>(ov.OffsetHigh) << 32) | ov.Offset; }

// Reads up to length bytes at `at` (or at the file pointer when at < 0); short only at the end of file.
DWORD read_fully(int fd, char* out, DWORD length, int64_t at, DWORD& done) {
  done = 0;
  while (done < length) {
    ssize_t n = at < 0 ? ::read(fd, out + done, length - done)
                       : ::pread(fd, out + done, length - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return win32_error_from_errno(errno);
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  return ERROR_SUCCESS;
}

DWORD write_fully(int fd, const char* in, DWORD length, int64_t at, DWORD& done) {
  done = 0;
  while (done < length) {
    ssize_t n = at < 0 ? ::write(fd, in + done, length - done)
                       : ::pwrite(fd, in + done, length - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return win32_error_from_errno(errno);
    done += static_cast<DWORD>(n);
  }
  return ERROR_SUCCESS;
}

}  // namespace

FileObject::FileObject(int fd, DWORD access, DWORD flags, WinPath path, bool is_dir,
                       std::unique_ptr<OpenShare> share)
    : fd_(fd), access_(access), flags_(flags), path_(std::move(path)), is_dir_(is_dir), share_(std::move(share)) {}

FileObject::~FileObject() {
  if (flags_ & FILE_FLAG_DELETE_ON_CLOSE) {
    // Only the file this handle opened, even when its name has meanwhile gone to another file.
    auto mine = host_info(fd_);
    auto there = host_info(path_.host);
    if (mine && there && mine->key == there->key) {
      int rc = is_dir_ ? ::rmdir(path_.host.c_str()) : ::unlink(path_.host.c_str());
      if (rc == 0) forget_file(mine->key);
    }
  }
  ::close(fd_);
}

DWORD FileObject::read(void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) {
  done = 0;
  if (is_dir_) return ERROR_INVALID_FUNCTION;
  if (!has(FILE_READ_DATA)) return ERROR_ACCESS_DENIED;
  if (length > 0 && !buffer) return ERROR_NOACCESS;
  if (!overlapped) return read_fully(fd_, static_cast<char*>(buffer), length, -1, done);
  uint64_t at = offset_of(*overlapped);
  auto info = host_info(fd_);
  if (info && at >= info->size && length > 0) {
    complete_overlapped(overlapped, ERROR_HANDLE_EOF, 0);
    return ERROR_HANDLE_EOF;
  }
  DWORD err = read_fully(fd_, static_cast<char*>(buffer), length, static_cast<int64_t>(at), done);
  // A handle opened without FILE_FLAG_OVERLAPPED keeps its file pointer after the transfer.
  if (err == ERROR_SUCCESS && !(flags_ & FILE_FLAG_OVERLAPPED)) ::lseek(fd_, static_cast<off_t>(at + done), SEEK_SET);
  complete_overlapped(overlapped, err, done);
  return err;
}

DWORD FileObject::write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) {
  done = 0;
  if (is_dir_) return ERROR_INVALID_FUNCTION;
  if (!has(FILE_WRITE_DATA | FILE_APPEND_DATA)) return ERROR_ACCESS_DENIED;
  if (length > 0 && !buffer) return ERROR_NOACCESS;
  DWORD err = write_at(buffer, length, done, overlapped);
  if (overlapped) complete_overlapped(overlapped, err, done);
  return err;
}

DWORD FileObject::write_at(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) {
  const char* bytes = static_cast<const char*>(buffer);
  // Append-only access, or the offset 0xFFFFFFFF:0xFFFFFFFF, writes at the end of the file.
  bool append = !has(FILE_WRITE_DATA) ||
                (overlapped && overlapped->Offset == 0xFFFFFFFFu && overlapped->OffsetHigh == 0xFFFFFFFFu);
  std::lock_guard guard(io_lock_);
  if (append) {
    off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return win32_error_from_errno(errno);
    return write_fully(fd_, bytes, length, -1, done);
  }
  if (!overlapped) return write_fully(fd_, bytes, length, -1, done);
  uint64_t at = offset_of(*overlapped);
  DWORD err = write_fully(fd_, bytes, length, static_cast<int64_t>(at), done);
  if (err == ERROR_SUCCESS && !(flags_ & FILE_FLAG_OVERLAPPED)) ::lseek(fd_, static_cast<off_t>(at + done), SEEK_SET);
  return err;
}

DWORD FileObject::flush() {
  // The host's page cache is what every process of the machine reads, so there is nothing to push.
  if (is_dir_) return ERROR_INVALID_FUNCTION;
  return has(FILE_WRITE_DATA | FILE_APPEND_DATA) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

std::shared_ptr<FileObject> file_of(HANDLE h) { return handle_as<FileObject>(h); }

void complete_overlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes) {
  if (!overlapped) return;
  overlapped->Internal = error == ERROR_SUCCESS      ? 0
                         : error == ERROR_HANDLE_EOF ? kStatusEndOfFile
                                                     : kStatusUnsuccessful;
  overlapped->InternalHigh = bytes;
  // The low bit of hEvent only asks that no completion packet be queued; the rest is the event.
  auto event = reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(overlapped->hEvent) & ~uintptr_t{1});
  if (event) SetEvent(event);
}

}  // namespace winplat::files
