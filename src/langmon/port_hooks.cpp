// The request servers, the print-log sender and the data path are not built yet: a port opens without
// servers and without a print log, and its print data goes to the printer as it comes, in the port's
// pieces (an abandoned job's is dropped).
#include "langmon/port_hooks.h"

#include <cstring>

#include "langmon/port_io.h"

HANDLE StartRequestServerThread(LM_PORT_RECORD*) { return nullptr; }

void CloseRequestServers(LM_PORT_RECORD* record) {
  record->RequestServer = nullptr;
  record->WpServer = nullptr;
}

void SetUpPrintLog(LM_PORT_RECORD* record) {
  record->LogLibrary = nullptr;
  record->LogThread = nullptr;
  record->LogThreadId = 0;
  record->PrintLogSetUp = 0;
  record->SendPrintLogFn = nullptr;
  std::memset(record->ModelText, 0, sizeof record->ModelText);
  std::memset(record->OsText, 0, sizeof record->OsText);
  std::memset(record->UuidText, 0, sizeof record->UuidText);
  record->PrintLogOn = 0;
  record->RecordSent = 0;
  record->JobStartTime = SYSTEMTIME{};
}

void StopPrintLog(LM_PORT_RECORD* record) {
  if (record->LogThreadId) PostThreadMessageW(record->LogThreadId, WM_QUIT, 0, 0);
}

BOOL WritePortData(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD written) {
  if (record->UserCancelled || !record->Streaming) {  // an abandoned job's data is taken and dropped
    if (written) *written = size;
    return TRUE;
  }
  if (!PortWrite(record, buffer, size)) return FALSE;
  if (written) *written = size;
  return TRUE;
}
