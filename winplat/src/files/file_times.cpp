#include "files/file_times.h"

#include <cstdint>

namespace winplat::files {

uint64_t filetime_from_unix_ns(int64_t ns) {
  int64_t ticks = ns / 100;
  if (ticks < -static_cast<int64_t>(kUnixEpochAsFiletime)) return 0;
  return static_cast<uint64_t>(ticks + static_cast<int64_t>(kUnixEpochAsFiletime));
}

int64_t unix_ns_from_filetime(uint64_t filetime) {
  // Host times end in 2262; later FILETIMEs are held there.
  constexpr int64_t kMaxTicks = INT64_MAX / 100;
  uint64_t limit = kUnixEpochAsFiletime + static_cast<uint64_t>(kMaxTicks);
  if (filetime > limit) filetime = limit;
  return (static_cast<int64_t>(filetime) - static_cast<int64_t>(kUnixEpochAsFiletime)) * 100;
}

}  // namespace winplat::files
