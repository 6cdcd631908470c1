#include "driver/common/memory_helpers.h"
#include "driver/common/print_log.h"
#include "driver/common/printer_info.h"
#include "driver/common/spooler_buffer.h"
#include "driver/common/string_helpers.h"

namespace {

// Port names of USB printers begin with "USB" (USB001, ...), compared as the spooler writes them.
bool OnUsbPort(const PRINTER_INFO_2W* info) { return EqualChars(OrEmpty(info->pPortName), u"USB", 3); }

bool IsConnection(const PRINTER_INFO_2W* info) { return BeginsWithDoubleBackslash(info->pPrinterName); }

int ReadPrinterDword(HANDLE printer, LPCWSTR name) {
  DWORD type = 0, needed = 0;
  INT32 value = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value), sizeof(value),
                      &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof(value))
    return kUsageLogUnknown;
  return value;
}

int RegistryFlag(int (*read)(LPCWSTR, DWORD*), LPCWSTR driverName) {
  DWORD value = 0;
  return read(driverName, &value) ? static_cast<int>(value) : kUsageLogUnknown;
}

}  // namespace

bool KeepsPrintLogInPrinterData(const PRINTER_INFO_2W* info) {
  return info && !OnUsbPort(info) && !IsConnection(info);
}

int QueryUsageLogFlag(HANDLE printer, int mode) {
  SpoolerBuffer block;
  const PRINTER_INFO_2W* info = block.FetchPrinter(printer, 2) ? block.as<PRINTER_INFO_2W>() : nullptr;
  if (!info) return kUsageLogUnknown;
  // USB printers and connections follow the installer's choice for the driver, whatever the printer
  // data says.
  if (!KeepsPrintLogInPrinterData(info)) return RegistryFlag(ReadPrintLogValue, info->pDriverName);
  if (mode == kUsageLogRegistryMode) return RegistryFlag(ReadPrintLogTempValue, info->pDriverName);
  return ReadPrinterDword(printer, kPrintLogPrinterValue);
}

int WritePrintLogPrinterValue(HANDLE printer, INT32 value) {
  SpoolerBuffer block;
  const PRINTER_INFO_2W* info = block.FetchPrinter(printer, 2) ? block.as<PRINTER_INFO_2W>() : nullptr;
  if (!KeepsPrintLogInPrinterData(info)) return 0;
  return WritePrinterDataTyped(printer, kPrintLogPrinterValue, REG_DWORD, &value, sizeof(value));
}

int ReadInstallTime(HANDLE printer, SYSTEMTIME* out) {
  static_assert(sizeof(SYSTEMTIME) == kInstallTimeSize);
  if (!out) return 0;
  DWORD size = 0;
  return ReadPrinterData(printer, kInstallTimeValue, out, kInstallTimeSize, &size);
}

DWORD ReadUserPrinterData(HANDLE printer, LPCWSTR computerName, LPCWSTR userName, INT32* first, INT32* second,
                          INT32* third) {
  WCHAR name[520];
  FormatStringW(name, 520, u"%s\\%s", OrEmpty(computerName), OrEmpty(userName));
  INT32 stored[4] = {};
  DWORD type = 0, size = 0;
  DWORD rc = GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(stored), sizeof(stored), &size);
  if (rc != ERROR_SUCCESS) return rc;
  INT32* targets[] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    // A stored 0 means nothing is stored for that choice.
    bool covered = size > static_cast<DWORD>(4 * i + 3);
    if (covered && targets[i] && stored[i] != 0 && stored[i] != *targets[i]) *targets[i] = stored[i];
  }
  return ERROR_SUCCESS;
}
