// Stands in for the status-size request until the port I/O lands: sends nothing.
#include "langmon/port_io.h"

BOOL SendStatusSize(LPCWSTR) { return TRUE; }
