// The registry calls the spooler hands each monitor in its MONITORINIT: the usual registry calls, on
// keys below the monitor's own key (Control\Print\Monitors\<name>).
#pragma once
#include <windows.h>
#include <winsplp.h>

namespace winplat::spoolsv {

// The table every monitor gets; hckRegistryRoot is the monitor's open key.
PMONITORREG monitor_registry_calls();

}  // namespace winplat::spoolsv
