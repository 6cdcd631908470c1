// The printer id that survives restarts: "PrinterID" in the printer's data under the caller's key.
#include "optionui/runtime/printer_record.h"

namespace ou::pm {

DWORD TakePrinterId(HANDLE printer, LPCWSTR keyName, DWORD defaultId) {
  DWORD id = 0, type = 0, needed = 0;
  DWORD rc =
      GetPrinterDataExW(printer, keyName, u"PrinterID", &type, reinterpret_cast<LPBYTE>(&id), sizeof(id), &needed);
  if (rc != ERROR_SUCCESS || type != REG_DWORD || needed != sizeof(DWORD)) id = defaultId;
  rc = SetPrinterDataExW(printer, keyName, u"PrinterID", REG_DWORD, reinterpret_cast<LPBYTE>(&id), sizeof(id));
  return rc == ERROR_SUCCESS ? id : OU_PM_NO_STORED_ID;
}

}  // namespace ou::pm
