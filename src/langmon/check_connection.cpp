#include "langmon/send_loop.h"

#include "langmon/port_record.h"

DWORD CheckConnection(LM_PORT_RECORD*) { return kConnectNoAnswer; }
