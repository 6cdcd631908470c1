// The driver's front door: the library's load and unload, the enable handshake in which GDI takes the
// function table, and the user-mode query.
#include <winddi.h>
#include <windows.h>

#include <iterator>

#include "driver/gdi/driver_entries.h"
#include "driver/gdi/pdev_module.h"

inline constexpr ULONG kDriverDdiVersion = DDI_DRIVER_VERSION_NT5_01_SP1;  // 0x30101

#define DRIVER_ROW(name) \
  { INDEX_##name, reinterpret_cast<PFN>(name) }

// In GDI's order.
static DRVFN kDriverFunctions[] = {
    DRIVER_ROW(DrvDisableDriver),  DRIVER_ROW(DrvEnablePDEV),    DRIVER_ROW(DrvResetPDEV),
    DRIVER_ROW(DrvCompletePDEV),   DRIVER_ROW(DrvDisablePDEV),   DRIVER_ROW(DrvEnableSurface),
    DRIVER_ROW(DrvDisableSurface), DRIVER_ROW(DrvBitBlt),        DRIVER_ROW(DrvStretchBlt),
    DRIVER_ROW(DrvCopyBits),       DRIVER_ROW(DrvDitherColor),   DRIVER_ROW(DrvAlphaBlend),
    DRIVER_ROW(DrvGradientFill),   DRIVER_ROW(DrvPlgBlt),        DRIVER_ROW(DrvStretchBltROP),
    DRIVER_ROW(DrvTransparentBlt), DRIVER_ROW(DrvSynchronize),   DRIVER_ROW(DrvSynchronizeSurface),
    DRIVER_ROW(DrvTextOut),        DRIVER_ROW(DrvGetGlyphMode),  DRIVER_ROW(DrvRealizeBrush),
    DRIVER_ROW(DrvPaint),          DRIVER_ROW(DrvFillPath),      DRIVER_ROW(DrvStrokeAndFillPath),
    DRIVER_ROW(DrvLineTo),         DRIVER_ROW(DrvStrokePath),    DRIVER_ROW(DrvStartDoc),
    DRIVER_ROW(DrvStartPage),      DRIVER_ROW(DrvSendPage),      DRIVER_ROW(DrvEndDoc),
    DRIVER_ROW(DrvStartBanding),   DRIVER_ROW(DrvNextBand),      DRIVER_ROW(DrvQueryFont),
    DRIVER_ROW(DrvQueryFontTree),  DRIVER_ROW(DrvQueryFontData), DRIVER_ROW(DrvEscape),
};
static_assert(std::size(kDriverFunctions) == 36);

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    SetDriverModuleHandle(instance);
    InitDriverLock();
  } else if (reason == DLL_PROCESS_DETACH) {
    DeleteDriverLock();
  }
  return TRUE;
}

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
