#include "files/host_file.h"

#include <sys/stat.h>

#include <fcntl.h>

namespace winplat::files {
namespace {

int64_t ns_of(const struct statx_timestamp& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; }

std::optional<HostInfo> from_statx(int dirfd, const char* path, int flags) {
  struct statx st{};
  if (::statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return std::nullopt;
  HostInfo info;
  info.key = FileKey{(static_cast<uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor, st.stx_ino};
  info.is_dir = S_ISDIR(st.stx_mode);
  info.size = st.stx_size;
  info.atime_ns = ns_of(st.stx_atime);
  info.mtime_ns = ns_of(st.stx_mtime);
  info.btime_ns = (st.stx_mask & STATX_BTIME) ? ns_of(st.stx_btime) : 0;
  info.links = st.stx_nlink;
  return info;
}

}  // namespace

std::optional<HostInfo> host_info(const std::filesystem::path& host) { return from_statx(AT_FDCWD, host.c_str(), 0); }

std::optional<HostInfo> host_info(int fd) { return from_statx(fd, "", AT_EMPTY_PATH); }

}  // namespace winplat::files
