// The list of monitor records (one per spooler that initialised the monitor) and each record's chain of
// port records, all under the global lock.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

inline constexpr DWORD kRecordKindPort = 1;
inline constexpr DWORD kRecordKindEmpty = 4;

// A zero-filled monitor record for this MONITORINIT, appended at the list's end; NULL when out of memory.
LM_MONITOR_RECORD* CreateMonitorRecord(PMONITORINIT init);
// The record serving `serverName` (case-sensitive); NULL: the first local record. None: ERROR_INVALID_PARAMETER.
LM_MONITOR_RECORD* FindMonitorForPrinter(LPCWSTR serverName);
// The monitor record a printer name belongs to: the text before its last backslash names the server.
LM_MONITOR_RECORD* FindMonitorForPrinterName(LPCWSTR printerName);
// The first port record of that monitor with this port name (case-insensitive); none: ERROR_UNKNOWN_PORT.
LM_PORT_RECORD* FindPortRecord(LPCWSTR serverName, LPCWSTR portName);
// Kind 1: a port record as OpenPortEx builds it (not linked); kind 4: one with an empty name and no
// lower table. Another kind: ERROR_INVALID_PARAMETER; no monitor record: ERROR_DLL_INIT_FAILED.
LM_PORT_RECORD* CreatePortRecord(LM_MONITOR_RECORD* monitor, DWORD kind, LPCWSTR portName, const MONITOR2* lower);
BOOL AppendPortRecord(LM_MONITOR_RECORD* monitor, LM_PORT_RECORD* port);
BOOL RemovePortRecord(LM_MONITOR_RECORD* monitor, LM_PORT_RECORD* port);
// Frees a port record's memory (the record must be out of every chain).
void FreePortRecord(LM_PORT_RECORD* port);
// Frees every port record of `monitor`'s chain and empties the monitor list.
void FreeMonitorList(LM_MONITOR_RECORD* monitor);

bool IsValidRecord(const LM_PORT_RECORD* record);
bool IsPassThroughName(LPCWSTR portName);
