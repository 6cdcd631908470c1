// The monitor library's load entry.
#include <windows.h>

#include "langmon/monitor_globals.h"

DLLEXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    InitMonitorGlobals(instance);
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
