// The registry calls a spooler hands a monitor in its MONITORINIT, for tests that load a monitor
// themselves: each works on the machine's registry, and an HKEYMONITOR is an HKEY.
#pragma once
#include <windows.h>
#include <winsplp.h>

namespace testkit {

const MONITORREG& monitor_registry_calls();

}  // namespace testkit
