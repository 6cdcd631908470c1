// The request servers and the print-log sender are not built yet: a port opens without servers and
// without a print log.
#include "langmon/port_hooks.h"

#include <cstring>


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
