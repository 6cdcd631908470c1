// The machine's time zone (machine.ini [machine] TimeZoneBias in minutes, TimeZoneName; no daylight
// saving) and the conversions between UTC and local time.
#include <windows.h>
#include <winplat/control.h>

#include <algorithm>
#include <string>

#include "base/api_edge.h"
#include "base/clock.h"
#include "base/utf16.h"
#include "core/time_convert.h"

namespace tc = winplat::timeconv;

namespace {

constexpr int64_t kTicksPerMinute = 600000000;

BOOL invalid_parameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

void copy_name(std::u16string name, WCHAR (&out)[32]) {
  name.resize(std::min<size_t>(name.size(), 31));
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
}

TIME_ZONE_INFORMATION machine_zone() {
  TIME_ZONE_INFORMATION tz{};
  tz.Bias = winplat::MachineSettingInt("machine", "TimeZoneBias", -540);
  std::string standard = winplat::MachineSetting("machine", "TimeZoneName", "Tokyo Standard Time");
  std::string daylight = standard;
  if (auto at = daylight.find("Standard"); at != std::string::npos) daylight.replace(at, 8, "Daylight");
  copy_name(winplat::from_utf8(standard), tz.StandardName);
  copy_name(winplat::from_utf8(daylight), tz.DaylightName);
  tz.DaylightBias = -60;
  return tz;
}

// Local time = UTC - bias. Daylight-saving rules are not applied: the machine's zone has none.
std::optional<uint64_t> shift(uint64_t value, int64_t minutes) {
  int64_t delta = minutes * kTicksPerMinute;
  if (delta < 0 && value < static_cast<uint64_t>(-delta)) return std::nullopt;
  uint64_t result = value + static_cast<uint64_t>(delta);
  if (result >> 63) return std::nullopt;
  return result;
}

BOOL convert(const FILETIME* in, LPFILETIME out, int64_t minutes) {
  if (!in || !out) return invalid_parameter();
  auto value = shift(tc::to_u64(*in), minutes);
  if (!value) return invalid_parameter();
  *out = tc::to_filetime(*value);
  return TRUE;
}

BOOL convert(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* in, LPSYSTEMTIME out, int sign) {
  if (!in || !out) return invalid_parameter();
  TIME_ZONE_INFORMATION tz = zone ? *zone : machine_zone();
  auto value = tc::from_system_time(*in);
  if (!value) return invalid_parameter();
  auto shifted = shift(*value, sign * (int64_t{tz.Bias} + tz.StandardBias));
  auto st = shifted ? tc::to_system_time(*shifted) : std::nullopt;
  if (!st) return invalid_parameter();
  *out = *st;
  return TRUE;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
  return winplat::edge::call("GetTimeZoneInformation", TIME_ZONE_ID_INVALID, [&]() -> DWORD {
  if (!lpTimeZoneInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  *lpTimeZoneInformation = machine_zone();
  return TIME_ZONE_ID_UNKNOWN;  // the zone has no daylight saving
  });
}

WINBASEAPI BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  return winplat::edge::call("FileTimeToLocalFileTime", FALSE, [&]() -> BOOL {
  return convert(lpFileTime, lpLocalFileTime, -int64_t{machine_zone().Bias});
  });
}

WINBASEAPI BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  return winplat::edge::call("LocalFileTimeToFileTime", FALSE, [&]() -> BOOL {
  return convert(lpLocalFileTime, lpFileTime, machine_zone().Bias);
  });
}

WINBASEAPI BOOL WINAPI SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                                       const SYSTEMTIME* lpUniversalTime, LPSYSTEMTIME lpLocalTime) {
  return winplat::edge::call("SystemTimeToTzSpecificLocalTime", FALSE, [&]() -> BOOL {
  return convert(lpTimeZoneInformation, lpUniversalTime, lpLocalTime, -1);
  });
}

WINBASEAPI BOOL WINAPI TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* lpTimeZoneInformation,
                                                       const SYSTEMTIME* lpLocalTime, LPSYSTEMTIME lpUniversalTime) {
  return winplat::edge::call("TzSpecificLocalTimeToSystemTime", FALSE, [&]() -> BOOL {
  return convert(lpTimeZoneInformation, lpLocalTime, lpUniversalTime, 1);
  });
}

WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  winplat::edge::run("GetLocalTime", [&] {
  if (!lpSystemTime) return;
  FILETIME utc = tc::to_filetime(winplat::clock::system_time_100ns()), local{};
  if (FileTimeToLocalFileTime(&utc, &local)) FileTimeToSystemTime(&local, lpSystemTime);
  });
}
