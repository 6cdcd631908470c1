// The DEVMODE entries: conversion for the spooler, and the document properties that either merge a
// DEVMODE for the caller or open the document sheet.
#include <winddiui.h>
#include <windows.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/ui/property_sheet_call.h"

namespace {

constexpr LONG kDevModeSize = static_cast<LONG>(sizeof(PRIVATE_DEVMODE));
// Merge the input and copy the DEVMODE out; the printer's data is never stored from here.
constexpr DWORD kMergeAndCopy = DM_IN_BUFFER | DM_OUT_BUFFER;

LONG Fail(DWORD error, LONG result) {
  SetLastError(error);
  return result;
}

LONG RunDocumentSheet(HWND owner, HANDLE printer, PWSTR deviceName, PDEVMODEW out, PDEVMODEW in, DWORD fMode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = deviceName;
  header.pdmIn = in;
  header.pdmOut = out;
  header.cbOut = 0;
  header.fMode = fMode;
  return RunPropertySheet(owner, DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header));
}

}  // namespace

BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  DWORD merge = 0;
  if (fMode == CDM_CONVERT) {
    if (!pdmIn || !pdmOut || !pcbNeeded) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // The size it needs is not reported here: callers of this mode pass a DEVMODE they already hold.
    if (static_cast<ULONG>(*pcbNeeded) < static_cast<ULONG>(kDevModeSize))
      return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    merge = kMergeAndCopy;
  } else if (fMode == CDM_DRIVER_DEFAULT) {
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!pdmOut || static_cast<ULONG>(*pcbNeeded) < static_cast<ULONG>(kDevModeSize)) {
      *pcbNeeded = kDevModeSize;
      return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    pdmIn = nullptr;
    merge = DM_OUT_BUFFER;
  } else {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  ScopedPrinter printer;
  if (!OpenPrinterHandle(pPrinterName, nullptr, printer)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  bool merged = GetMergedDevMode(pdmOut, pdmIn, printer.get(), pPrinterName, merge) != 0;
  *pcbNeeded = merged ? kDevModeSize : 0;
  return merged ? TRUE : FALSE;
}

LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, PDEVMODEW pdmOutput,
                                  PDEVMODEW pdmInput, DWORD fMode) {
  if (fMode == 0) return kDevModeSize;
  if (((fMode & DM_COPY) && !pdmOutput) || ((fMode & DM_MODIFY) && !pdmInput)) return Fail(ERROR_INVALID_PARAMETER, -1);
  if (fMode & DM_PROMPT) return RunDocumentSheet(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
  if (!pdmOutput) return kDevModeSize;
  if (!(fMode & (DM_UPDATE | DM_COPY))) return 1;
  return GetMergedDevMode(pdmOutput, pdmInput, hPrinter, pDeviceName, kMergeAndCopy) ? 1 : 0;
}

LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, PDEVMODEW pdmOutput,
                                          PDEVMODEW pdmInput) {
  if (!pdmOutput) return Fail(ERROR_INVALID_PARAMETER, -1);
  return RunDocumentSheet(hWnd, hPrinter, pDeviceName, pdmOutput, pdmInput, DM_ADVANCED | DM_PROMPT | DM_COPY);
}
