// What a printer object and a notifier keep of their printer: the handle, the id, the cached name and
// one information buffer per level, each sized by the last query of its level.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "optionui/runtime/printer_object.h"

#define OU_PM_PRINTER_LEVELS 9

struct COUPM_Printer::Record {
  ScopedPrinter printer;  // empty when opening failed
  DWORD id = 0;
  WCHAR cachedName[OU_PM_NAME_CHARS] = {};
  HeapBlock<BYTE> info[OU_PM_PRINTER_LEVELS];
};

namespace ou::pm {

using PrinterRecord = COUPM_Printer::Record;

// Opens the printer (NULL: the local print server) and caches the name given, cut to the cache.
void OpenPrinterRecord(PrinterRecord& record, LPCWSTR printerName, DWORD access);
// Reads "PrinterID" under the key, taking the default when it is missing or not a 4-byte REG_DWORD,
// and stores it back; OU_PM_NO_STORED_ID when it cannot be stored.
DWORD TakePrinterId(HANDLE printer, LPCWSTR keyName, DWORD defaultId);
// The level's record (1..9) in the record's buffer for it; NULL when the query fails.
LPBYTE QueryPrinterLevel(PrinterRecord& record, DWORD level, LPDWORD size);
// Copies at most the cache's size less its terminator.
void CopyToCache(WCHAR (&cache)[OU_PM_NAME_CHARS], LPCWSTR name);

// Asks `query(buffer, size, needed)` with no buffer, then with buffers of the size it needs while it
// reports ERROR_INSUFFICIENT_BUFFER; the buffer holds the answer. False on any other failure.
template <class Query>
bool QueryGrowing(HeapBlock<BYTE>& buffer, DWORD& size, Query query) {
  constexpr int kTries = 8;  // a record that keeps growing between calls is given up on
  size = 0;
  buffer.reset();
  for (int i = 0; i < kTries; ++i) {
    DWORD needed = 0;
    if (query(buffer.get(), size, &needed)) return buffer.get() != nullptr;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
    buffer = AllocHeapBlock<BYTE>(needed);
    if (!buffer) return false;
    size = needed;
  }
  return false;
}

}  // namespace ou::pm
