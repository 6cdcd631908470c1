// The legacy printer-properties entry: the printer sheet, told whether the user may change the printer.
#include "driver/ui/printer_properties.h"

#include <winddiui.h>
#include <windows.h>
#include <winspool.h>

#include "driver/ui/property_sheet_call.h"

namespace {

// Written only to learn whether the caller may change printer data; it stays stored.
constexpr char16_t kPermissionValue[] = u"Permission";

bool MayChangePrinterData(HANDLE printer) {
  DWORD one = 1;
  return SetPrinterDataW(printer, const_cast<LPWSTR>(kPermissionValue), REG_DWORD, reinterpret_cast<LPBYTE>(&one),
                         sizeof one) == ERROR_SUCCESS;
}

}  // namespace

BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = MayChangePrinterData(hPrinter) ? 0 : DPS_NOPERMISSION;
  header.hPrinter = hPrinter;
  header.pszPrinterName = nullptr;
  return RunPropertySheet(hWnd, DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header)) > 0 ? TRUE : FALSE;
}
