// GetVersionEx and RtlGetVersion: the machine's real version, as an application whose manifest declares
// the current Windows sees it.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "core/sysinfo_facts.h"

namespace si = winplat::sysinfo;

namespace {

// Fills the common part of a W record; the EX fields too when the record has them.
template <class Record>
void fill_wide(Record* info, bool extended) {
  si::OsFacts f = si::os_facts();
  info->dwMajorVersion = f.major;
  info->dwMinorVersion = f.minor;
  info->dwBuildNumber = f.build;
  info->dwPlatformId = f.platform;
  std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), 0);
  std::copy_n(f.csd.begin(), std::min<size_t>(f.csd.size(), 127), info->szCSDVersion);
  if (!extended) return;
  auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
  ex->wServicePackMajor = f.sp_major;
  ex->wServicePackMinor = f.sp_minor;
  ex->wSuiteMask = f.suite_mask;
  ex->wProductType = f.product_type;
  ex->wReserved = 0;
}

}  // namespace

WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  return winplat::edge::call("GetVersionExW", FALSE, [&]() -> BOOL {
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  fill_wide(lpVersionInformation, size == sizeof(OSVERSIONINFOEXW));
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  return winplat::edge::call("GetVersionExA", FALSE, [&]() -> BOOL {
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  OSVERSIONINFOEXW wide{};
  fill_wide(&wide, true);
  lpVersionInformation->dwMajorVersion = wide.dwMajorVersion;
  lpVersionInformation->dwMinorVersion = wide.dwMinorVersion;
  lpVersionInformation->dwBuildNumber = wide.dwBuildNumber;
  lpVersionInformation->dwPlatformId = wide.dwPlatformId;
  std::string csd = winplat::codepage::to_narrow(wide.szCSDVersion);
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof(lpVersionInformation->szCSDVersion));
  std::memcpy(lpVersionInformation->szCSDVersion, csd.data(), std::min<size_t>(csd.size(), 127));
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(lpVersionInformation);
    ex->wServicePackMajor = wide.wServicePackMajor;
    ex->wServicePackMinor = wide.wServicePackMinor;
    ex->wSuiteMask = wide.wSuiteMask;
    ex->wProductType = wide.wProductType;
    ex->wReserved = 0;
  }
  return TRUE;
  });
}

WINBASEAPI NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW lpVersionInformation) {
  return winplat::edge::always("RtlGetVersion", {}, [&]() -> NTSTATUS {
  if (!lpVersionInformation) return STATUS_INVALID_PARAMETER;
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) return STATUS_INVALID_PARAMETER;
  fill_wide(lpVersionInformation, size == sizeof(OSVERSIONINFOEXW));
  return STATUS_SUCCESS;
  });
}

// Major version in the low byte, minor in the next, the build number in the high word.
WINBASEAPI DWORD WINAPI GetVersion(void) {
  return winplat::edge::always("GetVersion", {}, [&]() -> DWORD {
  si::OsFacts f = si::os_facts();
  return (f.major & 0xFF) | (f.minor & 0xFF) << 8 | (f.build & 0x7FFF) << 16;
  });
}
