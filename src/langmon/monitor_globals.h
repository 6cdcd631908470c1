// The library's global state: its module handle, the language of its version resource and the global
// lock that guards the list of monitor records and each record's chain of port records.
#pragma once
#include <windows.h>

// Called once at process attach.
void InitMonitorGlobals(HMODULE module);

HMODULE LmModuleHandle();
void SetLmModuleHandle(HMODULE module);
// The language of the version resource (the last one listed); 0 before process attach.
LANGID LmVersionLanguage();

// The global lock: held only for list walks and linking, never across a call out of the library.
void EnterMonitorLock();
void LeaveMonitorLock();

class MonitorLock {
 public:
  MonitorLock() { EnterMonitorLock(); }
  ~MonitorLock() { LeaveMonitorLock(); }
  MonitorLock(const MonitorLock&) = delete;
  MonitorLock& operator=(const MonitorLock&) = delete;
};
