// The request servers and the data path are not built yet: a port opens without servers, and its print
// data goes to the printer as it comes, in the port's pieces (an abandoned job's is dropped).
#include "langmon/port_hooks.h"

#include "langmon/port_io.h"

HANDLE StartRequestServerThread(LM_PORT_RECORD*) { return nullptr; }

void CloseRequestServers(LM_PORT_RECORD* record) {
  record->RequestServer = nullptr;
  record->WpServer = nullptr;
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
