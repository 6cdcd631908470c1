/*
 * Forwards port calls to the function table kept in the record, adding the handle each call
 * expects. LowerOpenPort passes the lower monitor's handle and lets it fill LowerPort; the other
 * wrappers pass LowerPort, so an open must have succeeded before them. Each wrapper tests its own
 * table entry first, because a monitor may fill in only part of the table.
 */
#include "langmon/lower_port.h"

#include "langmon/port_guard.h"

namespace {

BOOL Missing() {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

}  // namespace

BOOL LowerOpenPort(LM_PORT_RECORD* record) {
  if (!record->LowerMonitor.pfnOpenPort) return Missing();
  return record->LowerMonitor.pfnOpenPort(record->LowerMonitorHandle, record->PortName, &record->LowerPort);
}

// LowerPort keeps its old value afterwards; the caller must not use it again.
BOOL LowerClosePort(LM_PORT_RECORD* record) {
  if (!record->LowerMonitor.pfnClosePort) return Missing();
  return record->LowerMonitor.pfnClosePort(record->LowerPort);
}

BOOL LowerStartDocPort(LM_PORT_RECORD* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  if (!record->LowerMonitor.pfnStartDocPort) return Missing();
  return record->LowerMonitor.pfnStartDocPort(record->LowerPort, printerName, jobId, level, docInfo);
}

BOOL LowerWritePort(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD written) {
  if (!record->LowerMonitor.pfnWritePort) return Missing();
  return record->LowerMonitor.pfnWritePort(record->LowerPort, buffer, size, written);
}

BOOL LowerReadPort(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD read) {
  if (!record->LowerMonitor.pfnReadPort) return Missing();
  return record->LowerMonitor.pfnReadPort(record->LowerPort, buffer, size, read);
}

BOOL LowerReadPortInJob(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD read) {
  // The job test comes first, so ERROR_INVALID_PARAMETER is reported even when the lower monitor
  // has no ReadPort either.
  if (!HasPortJob(record)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return LowerReadPort(record, buffer, size, read);
}

BOOL LowerEndDocPort(LM_PORT_RECORD* record) {
  if (!record->LowerMonitor.pfnEndDocPort) return Missing();
  return record->LowerMonitor.pfnEndDocPort(record->LowerPort);
}

BOOL LowerGetPrinterDataFromPort(LM_PORT_RECORD* record, DWORD controlId, LPWSTR valueName, LPWSTR in,
                                 DWORD inSize, LPWSTR out, DWORD outSize, LPDWORD returned) {
  // Missing() is not used here, so the last error stays as it was and does not explain this FALSE.
  if (!record->LowerMonitor.pfnGetPrinterDataFromPort) return FALSE;
  return record->LowerMonitor.pfnGetPrinterDataFromPort(record->LowerPort, controlId, valueName, in, inSize, out,
                                                        outSize, returned);
}

BOOL LowerSetPortTimeOuts(LM_PORT_RECORD* record, LPCOMMTIMEOUTS timeouts) {
  if (!record->LowerMonitor.pfnSetPortTimeOuts) return FALSE;
  // The trailing 0 fills the reserved parameter of SetPortTimeOuts.
  return record->LowerMonitor.pfnSetPortTimeOuts(record->LowerPort, timeouts, 0);
}

DWORD LowerSendRecvBidiDataFromPort(LM_PORT_RECORD* record, DWORD access, LPCWSTR action,
                                    PBIDI_REQUEST_CONTAINER request, PBIDI_RESPONSE_CONTAINER* response) {
  // *response is not written on this path, so a caller must initialise it to tell this 0 from a
  // real answer.
  if (!record->LowerMonitor.pfnSendRecvBidiDataFromPort) return 0;
  return record->LowerMonitor.pfnSendRecvBidiDataFromPort(record->LowerPort, access, action, request, response);
}
