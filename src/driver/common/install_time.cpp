#include <windows.h>

#include "driver/common/print_log.h"
#include "driver/common/printer_info.h"
#include "driver/common/string_helpers.h"

int EnsureInstallTime(HANDLE printer, LPCWSTR printerName) {
  SYSTEMTIME stored{};
  if (ReadInstallTime(printer, &stored)) return 0;
  // A connection records when this machine first used it; a local printer has no such moment.
  SYSTEMTIME now{};
  if (BeginsWithDoubleBackslash(printerName)) GetSystemTime(&now);
  return WritePrinterData(printer, kInstallTimeValue, &now, sizeof(now));
}
