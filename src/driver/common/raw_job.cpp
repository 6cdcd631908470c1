#include <windows.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/raw_job.h"

int SendRawJob(LPCWSTR printerName, LPCWSTR documentName, const void* data, DWORD length, DWORD* written) {
  if (written) *written = 0;
  ScopedPrinter printer;
  if (!OpenPrinterHandle(printerName, nullptr, printer)) return 0;
  WCHAR datatype[] = u"RAW";
  WCHAR noFile[] = u"";
  DOC_INFO_1W doc{const_cast<LPWSTR>(documentName), noFile, datatype};
  if (StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&doc)) == 0) return 0;
  DWORD count = 0;
  // A short write is a failed job: the printer would get a cut-off stream.
  bool wrote = WritePrinter(printer.get(), const_cast<void*>(data), length, &count) && count == length;
  if (written) *written = count;
  bool ended = EndDocPrinter(printer.get()) != FALSE;
  return wrote && ended;
}
