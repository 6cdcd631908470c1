/*
 * Works out an OS code once and keeps it in an atomic that later calls read; the version test is
 * asked first, and the numbers GetVersionExW reports are looked up in a table when that test gives
 * no answer.
 */
#include "langmon/os_classify.h"

#include <windows.h>

#include <atomic>

#include "driver/common/os_version.h"

namespace {

std::atomic<int> g_osCode{kOsUnknown};

struct ReportedCodes {
  DWORD major, minor;
  int workstation, server;
};

// What GetVersionExW's numbers give when the version test recognised none of the tested versions.
constexpr ReportedCodes kReported[] = {
    {5, 0, kOs2000, kOs2000},  {5, 1, kOsXpUntested, kOsXpUntested}, {5, 2, kOsXp, kOsServer2003},
    {6, 0, kOsVista, kOsServer2008}, {6, 1, kOs7, kOsServer2008R2},  {6, 2, kOs8, kOsServer2012},
};

int CodeFromReportedVersion() {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return kOsUnknown;
  for (const ReportedCodes& r : kReported) {
    if (r.major != info.dwMajorVersion || r.minor != info.dwMinorVersion) continue;
    // Both columns of the 5.0 and 5.1 rows are equal, so the product type is not consulted; from
    // 5.2 on it picks the column.
    if (r.major == 5 && r.minor < 2) return r.workstation;
    if (info.wProductType == VER_NT_WORKSTATION) return r.workstation;
    if (info.wProductType == VER_NT_DOMAIN_CONTROLLER || info.wProductType == VER_NT_SERVER) return r.server;
    return kOsUnknown;
  }
  return kOsUnknown;
}

}  // namespace

int ClassifyOsVersion() {
  // Read once into a local, so a ForgetOsVersion on another thread cannot change the value between
  // the test and the return.
  int kept = g_osCode;
  if (kept != kOsUnknown) return kept;
  int code = GetOsVersionCodeByTest();  // 6.3, 6.2, 6.1, 6.0, 5.1 tested in turn, by edition
  if (code == kOsUnknown) code = CodeFromReportedVersion();
  if (code != kOsUnknown) g_osCode = code;
  return code;
}

void ForgetOsVersion() { g_osCode = kOsUnknown; }
