// FILETIME: 100-ns intervals since 1601-01-01 UTC, from and to host times.
#pragma once
#include <windows.h>

#include <cstdint>

namespace winplat::files {

constexpr uint64_t kUnixEpochAsFiletime = 116444736000000000ull;

uint64_t filetime_from_unix_ns(int64_t ns);
int64_t unix_ns_from_filetime(uint64_t filetime);

inline FILETIME to_filetime(uint64_t v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}
inline uint64_t from_filetime(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace winplat::files
