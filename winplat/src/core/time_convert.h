// FILETIME (100-ns intervals since 1601-01-01) <-> SYSTEMTIME on the proleptic Gregorian calendar.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

namespace winplat::timeconv {

inline constexpr uint64_t kTicksPerMs = 10000;
inline constexpr uint64_t kTicksPerDay = 864000000000ull;

inline uint64_t to_u64(const FILETIME& ft) { return uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime; }
inline FILETIME to_filetime(uint64_t v) {
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// nullopt when a field is out of range (wDayOfWeek is ignored, as Windows does).
std::optional<uint64_t> from_system_time(const SYSTEMTIME& st);
// nullopt for values of 2^63 and above, which Windows refuses.
std::optional<SYSTEMTIME> to_system_time(uint64_t filetime);

}  // namespace winplat::timeconv
