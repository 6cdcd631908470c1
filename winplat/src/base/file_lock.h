// An flock held for the life of the object, the one way winplat's modules keep processes (and threads:
// flock belongs to the open file, and each holder opens its own) out of a shared file's critical part.
#pragma once
#include <sys/types.h>
#include <windows.h>

#include <filesystem>

namespace winplat {

class WINPLAT_EXPORT FileLock {
 public:
  enum class Mode { kShared, kExclusive };

  // Opens `path` (open(2) flags; O_CLOEXEC is added) and locks it; closing the file releases the lock.
  FileLock(const std::filesystem::path& path, int open_flags, Mode mode = Mode::kExclusive, mode_t perms = 0644);
  // Locks a file opened elsewhere; unlocks it, and leaves it open, at the end.
  explicit FileLock(int fd, Mode mode = Mode::kExclusive);
  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

  // -1 when the file could not be opened.
  int fd() const { return fd_; }
  bool locked() const { return locked_; }
  // errno of the failed open or lock; 0 when locked.
  int error() const { return error_; }

 private:
  void lock(Mode mode);

  int fd_ = -1;
  bool owned_ = false;
  bool locked_ = false;
  int error_ = 0;
};

}  // namespace winplat
