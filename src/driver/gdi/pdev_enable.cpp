// The device record's creation and end: DrvEnablePDEV, DrvCompletePDEV and DrvDisablePDEV.
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/printer_info.h"
#include "driver/common/string_helpers.h"
#include "driver/gdi/device_caps.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/pdev_setup.h"

namespace {

GlobalBlock<PDEV> NewRecord() {
  GlobalBlock<PDEV> p = AllocGlobalBlock<PDEV>(kPdevSize);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

void Seal(PDEV* p) {
  p->dm = &p->devmode.dm;
  p->size = kPdevSize;
  p->leadingSignature = p->trailingSignature = kPdevSignature;
}

void AnswerCaps(const PDEV* p, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                DEVINFO* devInfo) {
  GDIINFO gi = BuildGdiInfo(p);
  CopyCapsOut(caps, cjCaps, &gi, kGdiInfoBytes);
  DEVINFO di = BuildDevInfo(p);
  CopyCapsOut(devInfo, cjDevInfo, &di, kDevInfoBytes);
  if (patterns)
    for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
}

// The record is GDI's from here on: DrvDisablePDEV frees it.
PDEV* EnableRecord(DEVMODEW* pdm, LPCWSTR printerName, LPWSTR logicalAddress, HANDLE printer) {
  GlobalBlock<PDEV> p = NewRecord();
  if (!p || !ReadAndMergeDevMode(&p->devmode, pdm, printer, printerName)) return nullptr;
  Seal(p.get());
  DeriveSettings(p.get());
  if (!InitDeviceState(p.get(), printerName, logicalAddress, printer)) return nullptr;
  return p.release();
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  WCHAR printerName[kNameChars] = {};
  {
    GlobalBlock<PRINTER_INFO_2W> info(AllocPrinterInfo2(hDriver));
    if (!info || !info->pPrinterName) return nullptr;
    CopyString(printerName, kNameChars, info->pPrinterName);
  }
  PDEV* p = EnableRecord(pdm, printerName, pwszLogAddress, hDriver);
  if (!p) return nullptr;
  AnswerCaps(p, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi);
  return reinterpret_cast<DHPDEV>(p);
}

void DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  auto* p = reinterpret_cast<PDEV*>(dhpdev);
  if (!IsValidPdev(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  p->hdev = hdev;
}

void DrvDisablePDEV(DHPDEV dhpdev) {
  auto* p = reinterpret_cast<PDEV*>(dhpdev);
  if (!IsValidPdev(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  if (p->palette) EngDeletePalette(p->palette);
  GlobalFree(p->self);
}
