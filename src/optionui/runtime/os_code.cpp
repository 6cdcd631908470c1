// The OS code the Option UI components branch on: a number per Windows generation, servers ten above
// the workstation of the same generation.
#include "optionui/runtime/ou_core.h"

namespace {

struct OsRow {
  DWORD major, minor;
  DWORD workstation, server;
};

// Newest first: the first generation the system is at least gives the code.
constexpr OsRow kAtLeast[] = {
    {6, 3, 100, 110}, {6, 2, 80, 90}, {6, 1, 60, 70}, {6, 0, 40, 50}, {5, 1, 20, 30},
};

// Read directly when no generation above matched.
constexpr OsRow kExact[] = {
    {5, 0, 10, 10}, {5, 1, 20, 20}, {5, 2, 30, 30}, {6, 0, 40, 40}, {6, 1, 60, 60}, {6, 2, 80, 80},
};

bool IsWorkstation() {
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  v.wProductType = VER_NT_WORKSTATION;
  DWORDLONG mask = VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL);
  return VerifyVersionInfoW(&v, VER_PRODUCT_TYPE, mask) != FALSE;
}

bool AtLeast(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  v.wServicePackMajor = 0;
  DWORDLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&v, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

DWORD ExactCode() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExW(&v)) return 0;
  for (const OsRow& row : kExact)
    if (row.major == v.dwMajorVersion && row.minor == v.dwMinorVersion) return row.workstation;
  return 0;
}

}  // namespace

DLLEXPORT DWORD WINAPI CouGetOsVersion(void) {
  bool workstation = IsWorkstation();
  for (const OsRow& row : kAtLeast)
    if (AtLeast(row.major, row.minor)) return workstation ? row.workstation : row.server;
  return ExactCode();
}
