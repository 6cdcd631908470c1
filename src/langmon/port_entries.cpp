// The port functions that only check their record and forward: reads, writes, bidi and the rest.
#include <windows.h>
#include <winsplp.h>

#include "langmon/lower_port.h"
#include "langmon/monitor_entry.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/record_list.h"

namespace {

// A record that names itself as its OwnerMonitor is refused like an invalid one, so the entry
// points below work with a port record or with NULL. OwnerMonitor is read only after IsValidRecord
// has accepted the handle.
LM_PORT_RECORD* PortRecord(HANDLE port) {
  auto* record = static_cast<LM_PORT_RECORD*>(port);
  return IsValidRecord(record) && record->OwnerMonitor != record ? record : nullptr;
}

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

BOOL WINAPI ReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read) {
  LM_PORT_RECORD* record = PortRecord(port);
  if (!record || !buffer || !size) return InvalidParameter();
  // A port that is not pass-through can be read only while its port job is open. HasPortJob takes
  // the record's lock, and a pass-through port skips that.
  if (!record->PassThrough && !HasPortJob(record)) return InvalidParameter();
  return LowerReadPort(record, buffer, size, read);
}

BOOL WINAPI WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written) {
  LM_PORT_RECORD* record = PortRecord(port);
  if (!record || !buffer || !size) return InvalidParameter();
  if (record->PassThrough) return LowerWritePort(record, buffer, size, written);
  return WritePortData(record, buffer, size, written);
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD, LPDWORD) {
  return InvalidParameter();
}

VOID WINAPI Shutdown(HANDLE) {}

DWORD WINAPI SendRecvBidiDataFromPort(HANDLE port, DWORD access, LPCWSTR action, PBIDI_REQUEST_CONTAINER request,
                                      PBIDI_RESPONSE_CONTAINER* response) {
  LM_PORT_RECORD* record = PortRecord(port);
  // The error code itself is the return value here. InvalidParameter() would not do, since its
  // FALSE is 0, which a caller reads as ERROR_SUCCESS.
  if (!record) return ERROR_INVALID_PARAMETER;
  return LowerSendRecvBidiDataFromPort(record, access, action, request, response);
}
