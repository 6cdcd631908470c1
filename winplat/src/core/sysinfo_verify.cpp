// VerifyVersionInfo and its condition mask: three bits of condition per VER_* type bit.
#include <windows.h>

#include <optional>

#include "base/api_edge.h"
#include "core/sysinfo_facts.h"

namespace si = winplat::sysinfo;

namespace {

int bit_index(DWORD type_bit) {
  int i = 0;
  while (i < 8 && !(type_bit & (1u << i))) ++i;
  return i;
}

BYTE condition_of(DWORDLONG mask, DWORD type_bit) { return static_cast<BYTE>(mask >> (3 * bit_index(type_bit)) & 7); }

bool compare(DWORD actual, DWORD wanted, BYTE condition) {
  switch (condition) {
    case VER_EQUAL:
      return actual == wanted;
    case VER_GREATER:
      return actual > wanted;
    case VER_GREATER_EQUAL:
      return actual >= wanted;
    case VER_LESS:
      return actual < wanted;
    case VER_LESS_EQUAL:
      return actual <= wanted;
    default:
      return false;
  }
}

struct Field {
  DWORD type_bit;
  DWORD actual, wanted;
};

// Major, minor, service-pack major and minor form one version number: the first of the tested fields
// that differs decides with its own condition; when all are equal, the last tested one does.
bool version_holds(const Field (&fields)[4], DWORD type_mask, DWORDLONG mask) {
  std::optional<BYTE> last;
  for (const Field& f : fields) {
    if (!(type_mask & f.type_bit)) continue;
    BYTE condition = condition_of(mask, f.type_bit);
    if (f.actual != f.wanted) return compare(f.actual, f.wanted, condition);
    last = condition;
  }
  return !last || compare(0, 0, *last);
}

bool suite_holds(WORD actual, WORD wanted, BYTE condition) {
  if (condition == VER_OR) return (actual & wanted) != 0;
  return (actual & wanted) == wanted;
}

bool all_conditions_set(DWORD type_mask, DWORDLONG mask) {
  for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1)
    if ((type_mask & bit) && condition_of(mask, bit) == 0) return false;
  return true;
}

}  // namespace

WINBASEAPI ULONGLONG WINAPI VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  return winplat::edge::always("VerSetConditionMask", {}, [&]() -> ULONGLONG {
  if (TypeMask == 0 || Condition == 0) return ConditionMask;
  for (DWORD bit = 1; bit <= VER_PRODUCT_TYPE; bit <<= 1)
    if (TypeMask & bit) ConditionMask |= ULONGLONG{Condition & 7u} << (3 * bit_index(bit));
  return ConditionMask;
  });
}

WINBASEAPI BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask,
                                          DWORDLONG dwlConditionMask) {
  return winplat::edge::call("VerifyVersionInfoW", FALSE, [&]() -> BOOL {
  if (!lpVersionInformation || dwTypeMask == 0 || dwlConditionMask == 0 ||
      !all_conditions_set(dwTypeMask, dwlConditionMask)) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  const OSVERSIONINFOEXW& want = *lpVersionInformation;
  si::OsFacts os = si::os_facts();
  const Field version[4] = {{VER_MAJORVERSION, os.major, want.dwMajorVersion},
                            {VER_MINORVERSION, os.minor, want.dwMinorVersion},
                            {VER_SERVICEPACKMAJOR, os.sp_major, want.wServicePackMajor},
                            {VER_SERVICEPACKMINOR, os.sp_minor, want.wServicePackMinor}};
  const Field plain[3] = {{VER_BUILDNUMBER, os.build, want.dwBuildNumber},
                          {VER_PLATFORMID, os.platform, want.dwPlatformId},
                          {VER_PRODUCT_TYPE, os.product_type, want.wProductType}};
  bool holds = version_holds(version, dwTypeMask, dwlConditionMask);
  for (const Field& f : plain)
    if (dwTypeMask & f.type_bit)
      holds = holds && compare(f.actual, f.wanted, condition_of(dwlConditionMask, f.type_bit));
  if (dwTypeMask & VER_SUITENAME)
    holds = holds && suite_holds(os.suite_mask, want.wSuiteMask, condition_of(dwlConditionMask, VER_SUITENAME));
  if (holds) return TRUE;
  SetLastError(ERROR_OLD_WIN_VERSION);
  return FALSE;
  });
}

WINBASEAPI BOOL WINAPI VerifyVersionInfoA(LPOSVERSIONINFOEXA lpVersionInformation, DWORD dwTypeMask,
                                          DWORDLONG dwlConditionMask) {
  return winplat::edge::call("VerifyVersionInfoA", FALSE, [&]() -> BOOL {
  if (!lpVersionInformation) return VerifyVersionInfoW(nullptr, dwTypeMask, dwlConditionMask);
  const OSVERSIONINFOEXA& a = *lpVersionInformation;
  OSVERSIONINFOEXW w{};
  w.dwOSVersionInfoSize = sizeof(w);
  w.dwMajorVersion = a.dwMajorVersion;
  w.dwMinorVersion = a.dwMinorVersion;
  w.dwBuildNumber = a.dwBuildNumber;
  w.dwPlatformId = a.dwPlatformId;
  w.wServicePackMajor = a.wServicePackMajor;
  w.wServicePackMinor = a.wServicePackMinor;
  w.wSuiteMask = a.wSuiteMask;
  w.wProductType = a.wProductType;
  return VerifyVersionInfoW(&w, dwTypeMask, dwlConditionMask);
  });
}
