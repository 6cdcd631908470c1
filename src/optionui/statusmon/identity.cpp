/*
 * Reads the computer and user names into fixed 256-character buffers.
 */
#include "identity.h"

#include <wtsapi32.h>

bool ComputerName(WCHAR (&computer)[256]) {
  DWORD size = 256;
  if (!GetComputerNameW(computer, &size)) {
    computer[0] = 0;
    return false;
  }
  return true;
}

bool SessionUser(WCHAR (&user)[256]) {
  user[0] = 0;
  LPWSTR name = nullptr;
  DWORD bytes = 0;
  if (WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName, &name, &bytes) && name) {
    // Cuts the name to 255 characters plus the NUL; the queried buffer must then be freed here.
    lstrcpynW(user, name, 256);
    WTSFreeMemory(name);
  }
  if (user[0] != 0) return true;
  DWORD size = 256;
  return GetUserNameW(user, &size) != FALSE;
}
