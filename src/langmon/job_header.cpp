#include "langmon/data_path.h"

#include "langmon/port_record.h"

bool ParseJobHeader(LM_PORT_RECORD*, const BYTE*, DWORD, DWORD* written) {
  if (written) *written = 0;
  return false;
}
bool IsExtendedStatus(const LM_PORT_RECORD*) { return false; }
void UpdateWinderMode(LM_PORT_RECORD*) {}
bool IsWinderMode(const LM_PORT_RECORD*) { return false; }
DWORD PrinterFreeBuffer(const LM_PORT_RECORD*) { return 0; }
bool ShowTapeUnreadable(LM_PORT_RECORD*) { return false; }
bool AskRemotePreview(LM_PORT_RECORD*) { return false; }
