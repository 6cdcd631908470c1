// FindFirstPrinterChangeNotification, FindNextPrinterChangeNotification, FreePrinterNotifyInfo,
// FindClosePrinterChangeNotification.
#include <windows.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "spool/spool_call.h"

using namespace winplat::spool;

HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE, DWORD, DWORD, LPVOID) {
  return winplat::edge::call("FindFirstPrinterChangeNotification", INVALID_HANDLE_VALUE, kInternalError, [&] {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return INVALID_HANDLE_VALUE;
  });
}

BOOL WINAPI FindNextPrinterChangeNotification(HANDLE, PDWORD, LPVOID, LPVOID*) {
  return winplat::edge::call("FindNextPrinterChangeNotification", FALSE, kInternalError,
                             [&] { return fail(ERROR_CALL_NOT_IMPLEMENTED); });
}

BOOL WINAPI FreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO) {
  return winplat::edge::call("FreePrinterNotifyInfo", FALSE, kInternalError,
                             [&] { return fail(ERROR_CALL_NOT_IMPLEMENTED); });
}

BOOL WINAPI FindClosePrinterChangeNotification(HANDLE) {
  return winplat::edge::call("FindClosePrinterChangeNotification", FALSE, kInternalError,
                             [&] { return fail(ERROR_CALL_NOT_IMPLEMENTED); });
}
