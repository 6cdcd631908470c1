#include "driver/gdi/driver_entries.h"
#include "driver/gdi/private_escape.h"

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PDEV* p = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
  if (!IsValidPdev(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RecordEscape(p, iEsc, cjIn, pvIn, cjOut, pvOut);
}
