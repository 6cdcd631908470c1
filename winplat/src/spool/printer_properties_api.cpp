// PrinterProperties of "winspool.drv": the printer sheet of the printer's user-interface library, run by
// the common property-sheet library over its DrvDevicePropertySheets. It is reached only through the
// module (GetProcAddress), never as a symbol of its own: a printer driver's library exports a legacy
// entry of the same name, which must stay the driver's.
#include <compstui.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <string>

#include "base/api_edge.h"
#include "modules/virtual_modules.h"
#include "spool/driver_ui.h"
#include "spool/printer_handles.h"
#include "spool/spool_call.h"

namespace winplat::spool {
namespace {

typedef LONG (*PFN_CommonPropertySheetUIW)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// TRUE once the sheet has run, whatever the user chose in it.
BOOL printer_properties(HWND hWnd, HANDLE hPrinter) {
  auto handle = printer_handle(hPrinter);
  if (!handle) return FALSE;
  auto rec = handle_printer(*handle);
  if (!rec) return FALSE;
  DriverUi ui(*rec);
  auto sheets = reinterpret_cast<PFN_DrvDevicePropertySheets>(ui.entry("DrvDevicePropertySheets"));
  if (!sheets) return FALSE;
  std::u16string name = rec->name;
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = (handle->access & PRINTER_ACCESS_ADMINISTER) ? 0 : DPS_NOPERMISSION;
  header.hPrinter = hPrinter;
  header.pszPrinterName = name.data();
  HMODULE compstui = LoadLibraryW(u"compstui.dll");
  if (!compstui) return FALSE;
  auto run = reinterpret_cast<PFN_CommonPropertySheetUIW>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
  DWORD result = 0;
  LONG rc = run ? run(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result) : -1;
  DWORD error = GetLastError();
  FreeLibrary(compstui);
  SetLastError(error);
  return rc >= 0 ? TRUE : FALSE;
}

BOOL WINAPI printer_properties_export(HWND hWnd, HANDLE hPrinter) {
  return winplat::edge::call("PrinterProperties", FALSE, kInternalError,
                             [&] { return printer_properties(hWnd, hPrinter); });
}

const bool g_printer_properties =
    winplat::modules::register_virtual_exports(u"winspool.drv", {{"PrinterProperties", &printer_properties_export}});

}  // namespace
}  // namespace winplat::spool
