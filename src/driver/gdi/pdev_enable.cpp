// The device record's creation and end: DrvEnablePDEV, DrvCompletePDEV and DrvDisablePDEV.
#include <winspool.h>

#include "driver/common/devmode.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/printer_info.h"
#include "driver/common/string_helpers.h"
#include "driver/gdi/device_caps.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/pdev_setup.h"

namespace {

PDEV* NewRecord() {
  auto* p = static_cast<PDEV*>(GlobalAlloc(GPTR, kPdevSize));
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

PDEV* EnableRecord(DEVMODEW* pdm, LPCWSTR printerName, LPWSTR logicalAddress, HANDLE printer) {
  PDEV* p = NewRecord();
  if (!p) return nullptr;
  if (!ReadAndMergeDevMode(&p->devmode, pdm, printer, printerName)) {
    GlobalFree(p);
    return nullptr;
  }
  Seal(p);
  DeriveSettings(p);
  if (!InitDeviceState(p, printerName, logicalAddress, printer)) {
    GlobalFree(p);
    return nullptr;
  }
  return p;
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  PRINTER_INFO_2W* info = AllocPrinterInfo2(hDriver);
  if (!info) return nullptr;
  WCHAR printerName[kNameChars] = {};
  bool named = info->pPrinterName != nullptr;
  if (named) CopyString(printerName, kNameChars, info->pPrinterName);
  FreeAllocated(info);
  if (!named) return nullptr;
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
