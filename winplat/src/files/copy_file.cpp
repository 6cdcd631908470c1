// CopyFileW and CopyFileExW: contents, attributes and the last-write time, under the share rules of the
// source (opened for reading, sharing read) and the target (opened for writing).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/api_edge.h"
#include "files/api_edge.h"
#include "files/attribute_store.h"
#include "files/errno_map.h"
#include "files/file_rights.h"
#include "files/share_table.h"
#include "files/win_path.h"

using namespace winplat::files;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Called after each chunk; false stops the copy (CopyFileExW's progress routine said so).
struct Progress {
  LPPROGRESS_ROUTINE routine = nullptr;
  LPVOID data = nullptr;
  LPBOOL cancel = nullptr;
  bool quiet = false;

  bool report(uint64_t total, uint64_t done, DWORD reason) {
    if (cancel && *cancel) return false;
    if (!routine || quiet) return true;
    LARGE_INTEGER t{}, d{};
    t.QuadPart = static_cast<LONGLONG>(total);
    d.QuadPart = static_cast<LONGLONG>(done);
    DWORD answer = routine(t, d, t, d, 1, reason, nullptr, nullptr, data);
    if (answer == PROGRESS_QUIET) quiet = true;
    return answer == PROGRESS_CONTINUE || answer == PROGRESS_QUIET;
  }
};

DWORD copy_bytes(int from, int to, uint64_t total, Progress& progress) {
  std::vector<char> buf(1 << 16);
  uint64_t done = 0;
  if (!progress.report(total, 0, CALLBACK_STREAM_SWITCH)) return ERROR_REQUEST_ABORTED;
  for (;;) {
    ssize_t n = ::read(from, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return win32_error_from_errno(errno);
    if (n == 0) return ERROR_SUCCESS;
    for (ssize_t put = 0; put < n;) {
      ssize_t w = ::write(to, buf.data() + put, static_cast<size_t>(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return win32_error_from_errno(errno);
      put += w;
    }
    done += static_cast<uint64_t>(n);
    if (!progress.report(total, done, CALLBACK_CHUNK_FINISHED)) return ERROR_REQUEST_ABORTED;
  }
}

// Opens the target for the copy: an existing one is overwritten in place (other opens that share
// writing see the new contents), a new one is created.
DWORD open_target(const WinPath& dst, bool fail_if_exists, int& fd, std::unique_ptr<OpenShare>& hold, bool& created) {
  created = false;
  if (auto info = host_info(dst.host)) {
    if (fail_if_exists) return ERROR_FILE_EXISTS;
    if (info->is_dir || is_read_only(*info)) return ERROR_ACCESS_DENIED;
    DWORD err = check_access(dst, false, FILE_WRITE_DATA);
    if (err == ERROR_SUCCESS) err = share_open(info->key, FILE_WRITE_DATA, kShareAll, hold);
    if (err != ERROR_SUCCESS) return err;
    fd = ::open(dst.host.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd < 0 ? win32_error_from_errno(errno) : ERROR_SUCCESS;
  }
  if (!parent_exists(dst)) return ERROR_PATH_NOT_FOUND;
  if (DWORD err = check_create(dst, false)) return err;
  fd = ::open(dst.host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST && fail_if_exists ? ERROR_FILE_EXISTS : win32_error_from_errno(errno);
  created = true;
  return ERROR_SUCCESS;
}

// The copy takes the source's attributes (with ARCHIVE, as for any file written) and last-write time.
void copy_metadata(int to, const HostInfo& source) {
  struct timespec times[2] = {{0, UTIME_OMIT},
                              {static_cast<time_t>(source.mtime_ns / 1000000000LL),
                               static_cast<long>(source.mtime_ns % 1000000000LL)}};
  ::futimens(to, times);
  if (auto info = host_info(to)) store_new_file(*info, (file_attributes(source) & kSettableAttributes) | FILE_ATTRIBUTE_ARCHIVE);
}

DWORD copy_file(const WCHAR* from, const WCHAR* to, bool fail_if_exists, Progress progress) {
  WinPath src, dst;
  DWORD err = resolve_path(from, src);
  if (err == ERROR_SUCCESS) err = resolve_path(to, dst);
  if (err != ERROR_SUCCESS) return err;
  auto source = host_info(src.host);
  if (!source) return missing_error(src);
  if (source->is_dir) return ERROR_ACCESS_DENIED;
  if ((err = check_access(src, false, FILE_GENERIC_READ)) != ERROR_SUCCESS) return err;
  std::unique_ptr<OpenShare> source_hold, target_hold;
  if ((err = share_open(source->key, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, source_hold)) != ERROR_SUCCESS)
    return err;
  Fd in(::open(src.host.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return win32_error_from_errno(errno);
  int raw = -1;
  bool created = false;
  err = open_target(dst, fail_if_exists, raw, target_hold, created);
  Fd out(raw);
  if (err != ERROR_SUCCESS) return err;
  if ((err = copy_bytes(in.get(), out.get(), source->size, progress)) != ERROR_SUCCESS) {
    if (created) ::unlink(dst.host.c_str());
    return err;
  }
  // A new copy takes its folder's rules; one copied over keeps its own descriptor.
  auto target = host_info(out.get());
  std::vector<BYTE> kept = target ? AttributeSnapshot().descriptor(*target) : std::vector<BYTE>{};
  copy_metadata(out.get(), *source);
  if (target && created) assign_descriptor(dst, *target, std::nullopt);
  if (target && !kept.empty()) store_descriptor(*target, kept);
  return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  return winplat::edge::call("CopyFileW", FALSE,
                 [&] { return result_of(copy_file(lpExistingFileName, lpNewFileName, bFailIfExists, Progress{})); });
}

WINBASEAPI BOOL WINAPI CopyFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                                   LPPROGRESS_ROUTINE lpProgressRoutine, LPVOID lpData, LPBOOL pbCancel,
                                   DWORD dwCopyFlags) {
  return winplat::edge::call("CopyFileExW", FALSE, [&] {
    Progress progress{lpProgressRoutine, lpData, pbCancel};
    return result_of(
        copy_file(lpExistingFileName, lpNewFileName, dwCopyFlags & COPY_FILE_FAIL_IF_EXISTS, progress));
  });
}
