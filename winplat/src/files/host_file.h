// What winplat needs to know about a host file: identity, kind, size and times.
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace winplat::files {

// A host file's identity: stays with the file through renames.
struct FileKey {
  uint64_t dev = 0;
  uint64_t ino = 0;
  bool operator==(const FileKey&) const = default;
  auto operator<=>(const FileKey&) const = default;
};

struct HostInfo {
  FileKey key;
  bool is_dir = false;
  uint64_t size = 0;
  int64_t atime_ns = 0;  // nanoseconds since 1970 (host time)
  int64_t mtime_ns = 0;
  int64_t btime_ns = 0;  // birth time; 0 when the host file system does not keep it
  uint32_t links = 1;
};

// nullopt when the path does not exist (symbolic links are followed).
std::optional<HostInfo> host_info(const std::filesystem::path& host);
std::optional<HostInfo> host_info(int fd);

}  // namespace winplat::files
