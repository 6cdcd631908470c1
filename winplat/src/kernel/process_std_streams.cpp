// The standard streams a process was started with (STARTF_USESTDHANDLES), as handles ReadFile and
// WriteFile accept: the parent's files are this process's descriptors 0, 1 and 2.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "files/io_object.h"
#include "kernel/process_startup.h"

namespace winplat::kernel::processes {
namespace {

class StdStream final : public files::IoObject {
 public:
  explicit StdStream(int fd) : fd_(fd) {}
  const char* type_name() const override { return "File"; }

  DWORD read(void* buffer, DWORD length, DWORD& done, OVERLAPPED*) override {
    done = 0;
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer, length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return ERROR_READ_FAULT;
    done = static_cast<DWORD>(n);
    return ERROR_SUCCESS;
  }

  DWORD write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED*) override {
    done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < length) {
      ssize_t n = ::write(fd_, p + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return ERROR_WRITE_FAULT;
      done += static_cast<DWORD>(n);
    }
    return ERROR_SUCCESS;
  }

  DWORD file_type() const override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return FILE_TYPE_UNKNOWN;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_DISK;
  }

 private:
  int fd_;
};

}  // namespace

HANDLE std_stream_handle(int fd) {
  static std::mutex lock;
  static HANDLE handles[3] = {};
  if (fd < 0 || fd > 2) return nullptr;
  std::lock_guard guard(lock);
  if (!handles[fd]) handles[fd] = handle_insert(std::make_shared<StdStream>(fd));
  return handles[fd];
}

}  // namespace winplat::kernel::processes
