#include "langmon/send_loop.h"

#include "langmon/port_record.h"

// The reprint state machine is not built yet: a failed job is not resumed.
bool RunPrintStateMachine(LM_PORT_RECORD*, DWORD) { return false; }
