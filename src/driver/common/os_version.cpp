#include "driver/common/os_version.h"

namespace {

struct TestedVersion {
  DWORD major;
  DWORD minor;
  int workstationCode;  // one more on a server edition
};

// Newest first: the first version the system reaches decides.
constexpr TestedVersion kTestedVersions[] = {
    {6, 3, kOs81}, {6, 2, kOs8}, {6, 1, kOs7}, {6, 0, kOsVista}, {5, 1, kOsXp},
};

struct ReportedVersion {
  DWORD major;
  DWORD minor;  // or kAnyMinor
  DWORD platform;  // or kAnyPlatform
  int workstationCode;
  int serverCode;
};

constexpr DWORD kAnyMinor = 0xFFFFFFFF;
constexpr DWORD kAnyPlatform = 0xFFFFFFFF;
constexpr DWORD kPlatformWindows = 1;  // the non-NT platform of Windows 95, 98 and Me
constexpr DWORD kPlatformNt = 2;

// What the reported version numbers mean when the version test recognised none of the above.
constexpr ReportedVersion kReportedVersions[] = {
    {3, kAnyMinor, kAnyPlatform, kOsNt3, kOsNt3},
    {4, kAnyMinor, kPlatformNt, kOsNt4, kOsNt4},
    {4, kAnyMinor, kPlatformWindows, kOsWindows9x, kOsWindows9x},
    {5, 0, kAnyPlatform, kOs2000, kOs2000},
    {5, 1, kAnyPlatform, kOsXpUntested, kOsXpUntested},
    {5, 2, kAnyPlatform, kOsXp, kOsServer2003},
    {6, 0, kAnyPlatform, kOsVista, kOsServer2008},
    {6, 1, kAnyPlatform, kOs7, kOsServer2008R2},
    {6, 2, kAnyPlatform, kOs8, kOsServer2012},
};

bool IsWorkstation() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  info.wProductType = VER_NT_WORKSTATION;
  return VerifyVersionInfoW(&info, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)) != FALSE;
}

int CodeFromTest(bool workstation) {
  for (const TestedVersion& v : kTestedVersions)
    if (IsVersionAtLeast(v.major, v.minor)) return v.workstationCode + (workstation ? 0 : 1);
  return kOsUnknown;
}

int CodeFromReportedVersion() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return kOsUnknown;
  bool server = info.wProductType == VER_NT_SERVER || info.wProductType == VER_NT_DOMAIN_CONTROLLER;
  for (const ReportedVersion& v : kReportedVersions) {
    if (v.major != info.dwMajorVersion) continue;
    if (v.minor != kAnyMinor && v.minor != info.dwMinorVersion) continue;
    if (v.platform != kAnyPlatform && v.platform != info.dwPlatformId) continue;
    return server ? v.serverCode : v.workstationCode;
  }
  return kOsUnknown;
}

}  // namespace

int GetOsVersionCode() {
  int code = CodeFromTest(IsWorkstation());
  return code != kOsUnknown ? code : CodeFromReportedVersion();
}

int GetOsVersionCodeByTest() { return CodeFromTest(IsWorkstation()); }

int IsVersionAtLeast(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.wServicePackMajor = 0;
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

int IsAtLeastXp() { return IsVersionAtLeast(5, 1); }
int IsAtLeastVista() { return IsVersionAtLeast(6, 0); }
int IsAtLeast7() { return IsVersionAtLeast(6, 1); }
int IsAtLeast8() { return IsVersionAtLeast(6, 2); }
int IsAtLeast81() { return IsVersionAtLeast(6, 3); }

int IsServerEdition() { return !IsWorkstation(); }
