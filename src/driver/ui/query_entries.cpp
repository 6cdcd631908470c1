// The entries the spooler and GDI ask but the driver has nothing to add to: print query, colour
// profile, document events and the driver upgrade.
#include <winddiui.h>
#include <windows.h>

// No job is ever held back.
BOOL WINAPI DevQueryPrint(HANDLE, LPDEVMODEW, DWORD* pResID) {
  if (pResID) *pResID = 0;
  return TRUE;
}

BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO) { return TRUE; }

BOOL WINAPI DrvQueryColorProfile(HANDLE, PDEVMODEW, ULONG, VOID*, ULONG*, ULONG*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

// 0: the event is not supported, whatever it is.
INT WINAPI DrvDocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID) { return 0; }

// Nothing of an older driver's settings needs converting.
BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  if (!pDriverUpgradeInfo || (Level != 1 && Level != 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
