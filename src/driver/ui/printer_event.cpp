// The spooler's printer events: a printer being installed gets its per-printer values in its printer
// data; every other event is acknowledged and left alone.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/print_log.h"
#include "driver/common/printer_info.h"
#include "driver/ui/usb_serials.h"

namespace {

constexpr ACCESS_MASK kPrinterFullAccess = 0xF000C;  // administer and use, with the standard rights
constexpr WCHAR kHardwareSerialValue[] = u"HardwareSerialID";

// "HardwareSerialID" is written only from a complete list, so an older value outlives a failed one.
void WriteHardwareSerials(HANDLE printer) {
  HeapBlock<WCHAR> list = AllocHeapBlock<WCHAR>(kSerialListCapacity * sizeof(WCHAR));
  if (!list) return;
  DWORD chars = 0;
  if (ListUsbPrinterSerials(list.get(), kSerialListCapacity, &chars) != kSerialsListed) return;
  WritePrinterDataTyped(printer, kHardwareSerialValue, REG_MULTI_SZ, list.get(), chars * sizeof(WCHAR));
}

void InitialisePrinter(LPWSTR printerName) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, kPrinterFullAccess};
  ScopedPrinter printer;
  if (!OpenPrinterHandle(printerName, &defaults, printer)) return;
  if (HeapBlock<DEVMODE_BUFFER> buffer = AllocHeapBlock<DEVMODE_BUFFER>(sizeof(DEVMODE_BUFFER))) {
    EnsureInstallTime(printer.get(), printerName);
    BuildDefaultDevMode(buffer.get(), printer.get(), printerName);
    WritePrivateDevModeValue(buffer.get(), printer.get());
  }
  WriteHardwareSerials(printer.get());
}

}  // namespace

BOOL WINAPI DrvPrinterEvent(PWSTR pPrinterName, INT DriverEvent, DWORD, LPARAM) {
  switch (DriverEvent) {
    case PRINTER_EVENT_INITIALIZE:
      InitialisePrinter(pPrinterName);
      return TRUE;
    case PRINTER_EVENT_ADD_CONNECTION:
    case PRINTER_EVENT_DELETE_CONNECTION:
    case PRINTER_EVENT_DELETE:
    case PRINTER_EVENT_CACHE_REFRESH:
    case PRINTER_EVENT_CACHE_DELETE:
    case PRINTER_EVENT_ATTRIBUTES_CHANGED:
      return TRUE;
    case PRINTER_EVENT_CONFIGURATION_UPDATE:
      return FALSE;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
