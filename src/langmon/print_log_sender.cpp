#include "langmon/print_log_sender.h"

#include <cstring>

bool SetUpPrintLog(LM_PORT_RECORD* port) {
  port->LogLibrary = nullptr;
  port->LogThread = nullptr;
  port->LogThreadId = 0;
  port->PrintLogSetUp = 0;
  port->SendPrintLogFn = nullptr;
  std::memset(port->ModelText, 0, sizeof port->ModelText);
  std::memset(port->OsText, 0, sizeof port->OsText);
  std::memset(port->UuidText, 0, sizeof port->UuidText);
  port->PrintLogOn = 0;
  port->RecordSent = 0;
  port->JobStartTime = SYSTEMTIME{};
  return false;
}
void StopPrintLog(LM_PORT_RECORD* port) {
  if (port->LogThreadId) PostThreadMessageW(port->LogThreadId, WM_QUIT, 0, 0);
}
void ShutDownPrintLog(LM_PORT_RECORD*) {}
bool PrintLogReady(LM_PORT_RECORD*) { return false; }
void BuildModelText(LM_PORT_RECORD*) {}
bool BuildPrintLogRecord(LM_PORT_RECORD*) { return false; }
DWORD WINAPI PrintLogThread(LPVOID) { return 0; }
bool ReadPrintLogUuid(BYTE*) { return false; }
void FillPrintLogRecord(LM_PORT_RECORD*, PRINT_LOG_RECORD*) {}
DWORD MediaValue(LM_PORT_RECORD*) { return 0; }
DWORD LogLabelCount(LM_PORT_RECORD*) { return 0; }
