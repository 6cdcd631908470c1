// OpenPortEx: a new port record over the lower monitor's port.
#include <windows.h>
#include <winsplp.h>

#include "langmon/lm_model.h"
#include "langmon/lm_text.h"
#include "langmon/lower_port.h"
#include "langmon/monitor_entry.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/print_log_sender.h"
#include "langmon/port_io.h"
#include "langmon/record_list.h"

namespace {

// The case of the letters does not matter: "tcp_1" counts as a network port too.
bool IsNetworkPortName(LPCWSTR portName) { return StartsWithNoCase(portName, u"TCP"); }

BOOL Fail(PHANDLE port) {
  // The failing call's error is kept across the clean-up, so the caller sees that code along with
  // a NULL port.
  DWORD error = GetLastError();
  *port = nullptr;
  SetLastError(error);
  return FALSE;
}

// Starts the request-server thread, which holds a use of the record for as long as it runs.
void StartRequestServers(LM_PORT_RECORD* record, LPCWSTR printerName) {
  if (printerName) lstrcpynW(record->ServerPrinterName, printerName, kLmPathChars);
  lstrcpynW(record->ServerPortName, record->PortName, kLmPathChars);
  record->RequestThread = nullptr;
  // The use is taken before the thread exists. Taken inside the thread, it could come too late:
  // ClosePort might find no uses and free the record first.
  if (!EnterPortUse(record)) return;
  record->RequestThread = StartRequestServerThread(record);
  // With no thread to end the use, it is given back here. Otherwise ClosePort would wait its full
  // time and the teardown would never run.
  if (!record->RequestThread) LeavePortUse(record);
}

}  // namespace

BOOL WINAPI OpenPortEx(HANDLE, HANDLE lowerMonitor, LPWSTR portName, LPWSTR printerName, PHANDLE port,
                       LPMONITOR2 lowerTable) {
  // These two are tested apart from the later checks because Fail writes through `port`.
  if (!portName || !port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LM_MONITOR_RECORD* monitor = FindMonitorForPrinterName(printerName);
  if (!monitor) return Fail(port);
  if (kLmSendsStatusSize && IsNetworkPortName(portName)) SendStatusSize(portName);
  if (!lowerTable || !portName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Fail(port);
  }
  LM_PORT_RECORD* record = CreatePortRecord(monitor, kRecordKindPort, portName, lowerTable);
  if (!record) return Fail(port);
  record->LowerMonitorHandle = lowerMonitor;
  AppendPortRecord(monitor, record);
  // The record is already in the monitor's list at this point, so a failed open takes it out of
  // the list before freeing it.
  if (!LowerOpenPort(record)) {
    DWORD error = GetLastError();
    RemovePortRecord(monitor, record);
    FreePortRecord(record);
    SetLastError(error);
    return Fail(port);
  }
  // Closing has to be zero before StartRequestServers runs, because EnterPortUse refuses a record
  // that is closing.
  record->Closing = 0;
  SetUpPrintLog(record);
  if (IsPassThroughName(portName))
    record->PassThrough = 1;
  else
    StartRequestServers(record, printerName);
  *port = record;
  if (printerName) lstrcpynW(record->PrinterName, printerName, kLmPrinterNameChars);
  return TRUE;
}
