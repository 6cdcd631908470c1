#include "base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace winplat {

FileLock::FileLock(const std::filesystem::path& path, int open_flags, Mode mode, mode_t perms)
    : fd_(::open(path.c_str(), open_flags | O_CLOEXEC, perms)), owned_(true) {
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  lock(mode);
}

FileLock::FileLock(int fd, Mode mode) : fd_(fd) {
  if (fd_ < 0) {
    error_ = EBADF;
    return;
  }
  lock(mode);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), owned_(other.owned_), locked_(other.locked_), error_(other.error_) {
  other.fd_ = -1;
  other.owned_ = other.locked_ = false;
}

FileLock::~FileLock() {
  if (owned_ && fd_ >= 0) {
    ::close(fd_);  // releases the lock
    return;
  }
  if (locked_) ::flock(fd_, LOCK_UN);
}

void FileLock::lock(Mode mode) {
  int operation = mode == Mode::kShared ? LOCK_SH : LOCK_EX;
  while (::flock(fd_, operation) != 0) {
    if (errno == EINTR) continue;  // a signal is no reason to go on unlocked
    error_ = errno;
    return;
  }
  locked_ = true;
}

}  // namespace winplat
