// Where the port's entry points meet the parts of the monitor that run beside a port: the request
// servers and their start-up thread, the print-log sender and the print data path. Each thread and
// each server callback holds a use of the record (port_guard.h) while it runs; the request-server
// thread's use is taken by OpenPortEx before the thread starts.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// Starts the thread that publishes and starts the port's two request servers; NULL when none started.
// The thread ends its use with LeavePortUse.
HANDLE StartRequestServerThread(LM_PORT_RECORD* record);
// Closes both request servers (their callbacks in flight end before this returns).
void CloseRequestServers(LM_PORT_RECORD* record);
// The print data of a normal port.
BOOL WritePortData(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD written);
