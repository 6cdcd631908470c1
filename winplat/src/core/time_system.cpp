// System time and the FILETIME <-> SYSTEMTIME conversions.
#include <windows.h>

#include "base/api_edge.h"
#include "base/clock.h"
#include "core/time_convert.h"

namespace tc = winplat::timeconv;

namespace {

BOOL invalid_parameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

WINBASEAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  winplat::edge::run("GetSystemTimeAsFileTime", [&] {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = tc::to_filetime(winplat::clock::system_time_100ns());
  });
}

WINBASEAPI void WINAPI GetSystemTimePreciseAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  winplat::edge::run("GetSystemTimePreciseAsFileTime", [&] {
  GetSystemTimeAsFileTime(lpSystemTimeAsFileTime);
  });
}

WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  winplat::edge::run("GetSystemTime", [&] {
  if (!lpSystemTime) return;
  if (auto st = tc::to_system_time(winplat::clock::system_time_100ns())) *lpSystemTime = *st;
  });
}

WINBASEAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  return winplat::edge::call("SystemTimeToFileTime", FALSE, [&]() -> BOOL {
  if (!lpSystemTime || !lpFileTime) return invalid_parameter();
  auto value = tc::from_system_time(*lpSystemTime);
  if (!value) return invalid_parameter();
  *lpFileTime = tc::to_filetime(*value);
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  return winplat::edge::call("FileTimeToSystemTime", FALSE, [&]() -> BOOL {
  if (!lpFileTime || !lpSystemTime) return invalid_parameter();
  auto st = tc::to_system_time(tc::to_u64(*lpFileTime));
  if (!st) return invalid_parameter();
  *lpSystemTime = *st;
  return TRUE;
  });
}

WINBASEAPI LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  return winplat::edge::always("CompareFileTime", {}, [&]() -> LONG {
  if (!lpFileTime1 || !lpFileTime2) return 0;
  uint64_t a = tc::to_u64(*lpFileTime1), b = tc::to_u64(*lpFileTime2);
  return a < b ? -1 : a > b ? 1 : 0;
  });
}
