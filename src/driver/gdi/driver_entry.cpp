// The driver's front door: the enable handshake in which GDI takes the function table, and the
// user-mode query.
#include <windows.h>
#include <winddi.h>

#include <iterator>

#include "driver/gdi/driver_entries.h"

inline constexpr ULONG kDriverDdiVersion = DDI_DRIVER_VERSION_NT5_01_SP1;  // 0x30101

// In GDI's order; rows join as their entry points are built.
static DRVFN kDriverFunctions[] = {
    {INDEX_DrvDisableDriver, reinterpret_cast<PFN>(DrvDisableDriver)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(DrvEscape)},
};

BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  // An older engine lacks calls the driver relies on.
  if (iEngineVersion < kDriverDdiVersion || cj < sizeof(DRVENABLEDATA) || !pded) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  pded->iDriverVersion = kDriverDdiVersion;
  pded->c = static_cast<ULONG>(std::size(kDriverFunctions));
  pded->pdrvfn = kDriverFunctions;
  return TRUE;
}

BOOL WINAPI DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = 1;  // a user-mode driver
  return TRUE;
}

void WINAPI DrvDisableDriver(void) {}
