// The request servers are not built yet: a port opens without servers.
#include "langmon/port_hooks.h"

HANDLE StartRequestServerThread(LM_PORT_RECORD*) { return nullptr; }

void CloseRequestServers(LM_PORT_RECORD* record) {
  record->RequestServer = nullptr;
  record->WpServer = nullptr;
}
