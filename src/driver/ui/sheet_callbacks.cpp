#include "driver/ui/sheet_callbacks.h"

#include <winddiui.h>

// No sheet is built yet: every reason fails.
LONG DocumentSheetCallback(PPROPSHEETUI_INFO, LPARAM) { return -1; }

LONG DeviceSheetCallback(PPROPSHEETUI_INFO, LPARAM) { return -1; }

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return DocumentSheetCallback(pPSUIInfo, lParam);
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return DeviceSheetCallback(pPSUIInfo, lParam);
}
