// Drive C: as a volume: its type, free space and the drive mask.
#include <sys/statvfs.h>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "files/host_file.h"
#include "files/win_path.h"

using namespace winplat::files;

namespace {

constexpr DWORD kDriveC = 1u << 2;  // bit 0 is A:

bool is_drive_c_root(std::u16string_view s) {
  if (s.size() < 2 || winplat::fold_upper(s[0]) != u'C' || s[1] != u':') return false;
  return s.size() == 2 || (s.size() == 3 && (s[2] == u'\\' || s[2] == u'/'));
}

}  // namespace

WINBASEAPI BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                           PULARGE_INTEGER lpTotalNumberOfBytes,
                                           PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
  return winplat::edge::call("GetDiskFreeSpaceExW", FALSE, [&]() -> BOOL {
    if (lpDirectoryName) {
      WinPath p;
      DWORD err = resolve_path(lpDirectoryName, p);
      if (err != ERROR_SUCCESS) return fail(FALSE, err);
      auto info = host_info(p.host);
      if (!info) return fail(FALSE, missing_error(p));
      if (!info->is_dir) return fail(FALSE, ERROR_DIRECTORY);
    }
    struct statvfs st{};
    if (::statvfs(winplat::machine::drive_c().c_str(), &st) != 0) return fail(FALSE, ERROR_NOT_READY);
    if (lpFreeBytesAvailableToCaller) lpFreeBytesAvailableToCaller->QuadPart = uint64_t{st.f_bavail} * st.f_frsize;
    if (lpTotalNumberOfBytes) lpTotalNumberOfBytes->QuadPart = uint64_t{st.f_blocks} * st.f_frsize;
    if (lpTotalNumberOfFreeBytes) lpTotalNumberOfFreeBytes->QuadPart = uint64_t{st.f_bfree} * st.f_frsize;
    return TRUE;
  });
}

WINBASEAPI UINT WINAPI GetDriveTypeW(LPCWSTR lpRootPathName) {
  return winplat::edge::call("GetDriveTypeW", UINT{DRIVE_UNKNOWN}, [&]() -> UINT {
    // NULL means the drive of the current directory, which is always C: here.
    if (!lpRootPathName || is_drive_c_root(winplat::wview(lpRootPathName))) return DRIVE_FIXED;
    return DRIVE_NO_ROOT_DIR;
  });
}

WINBASEAPI DWORD WINAPI GetLogicalDrives(void) {
  return winplat::edge::call("GetLogicalDrives", 0, [&]() -> DWORD { return kDriveC; });
}
