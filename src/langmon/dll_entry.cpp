// The monitor library's front door: its load entry and the initialisation the spooler calls.
#include <windows.h>
#include <winsplp.h>

#include "langmon/monitor_entry.h"
#include "langmon/monitor_globals.h"

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InitMonitorGlobals(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  return InitializeMonitor(pMonitorInit, phMonitor);
}
