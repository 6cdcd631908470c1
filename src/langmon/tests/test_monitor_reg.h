// The spooler's monitor registry for tests: a MONITORREG whose calls work on a key of the machine's
// registry, standing for the one the spooler hands a monitor.
#pragma once
#include <windows.h>
#include <winsplp.h>

namespace lmtest {

// The MONITORREG; its key handles are registry keys.
PMONITORREG TestMonitorReg();

}  // namespace lmtest
