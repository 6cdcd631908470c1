#include <windows.h>

namespace {
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

WINBASEAPI DWORD WINAPI GetLastError(void) { return t_last_error; }
WINBASEAPI void WINAPI SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }
