#include "driver/ui/sheet_callbacks.h"

#include <winddiui.h>

#include "driver/common/devmode.h"

namespace {

constexpr LONG kDevModeSize = static_cast<LONG>(sizeof(PRIVATE_DEVMODE));

// The DEVMODE-only call: the size the caller must give, or the merged DEVMODE copied out. The update bit
// never stores the printer's data here.
LONG AnswerDevModeOnly(DOCUMENTPROPERTYHEADER* header) {
  if (!header) return -1;
  header->cbOut = kDevModeSize;
  if (header->fMode == 0 || !header->pdmOut) return kDevModeSize;
  if (!(header->fMode & (DM_UPDATE | DM_COPY))) return 1;
  return GetMergedDevMode(header->pdmOut, header->pdmIn, header->hPrinter, header->pszPrinterName,
                          DM_IN_BUFFER | DM_OUT_BUFFER)
             ? 1
             : 0;
}

}  // namespace

// The sheet's reasons are not served yet: each fails.
LONG DocumentSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (!info) return AnswerDevModeOnly(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
  return -1;
}

LONG DeviceSheetCallback(PPROPSHEETUI_INFO, LPARAM) { return -1; }

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return DocumentSheetCallback(pPSUIInfo, lParam);
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return DeviceSheetCallback(pPSUIInfo, lParam);
}
