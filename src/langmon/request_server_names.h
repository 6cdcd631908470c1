// The published names of the port's request servers: printer data of the port's printer, read back on
// the next opening and emptied when a server closes.
#pragma once
#include <windows.h>

#include <string>

#include "langmon/port_record.h"

// The printer of the port opened with `access` (0: default), up to `tries` times 1000 ms apart while
// the port is not closing; NULL when none.
HANDLE OpenServerPrinter(LM_PORT_RECORD* record, DWORD access, int tries);
// The value (at most 520 bytes) as a text ended inside it; empty when missing.
std::u16string ReadNameValue(HANDLE printer, LPCWSTR value);
// Stores `name` (empty: clears it) with PRINTER_ALL_ACCESS; false when the printer could not be opened
// or the value not written.
bool PublishName(LM_PORT_RECORD* record, LPCWSTR value, const std::u16string& name, int tries);
// A new server name from `format`, the driver name and the current UTC time; the stamps of this process
// never repeat. Empty when the name would not fit a server name.
std::u16string MakeRequestServerName(LPCWSTR format, LPCWSTR driverName);
