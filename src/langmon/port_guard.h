// A port record's own lock and its users. The spooler holds the record through its port handle; the
// request-server thread, the log thread and every server callback working on the record hold a use.
// ClosePort marks the record closing (no new use starts), waits a bounded time for the uses to end and
// then tears the record down; a use still running after that wait tears it down when it ends, so the
// record is never freed while a thread can touch it.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

LmPortGuard* CreatePortGuard();
void DestroyPortGuard(LmPortGuard* guard);

// Starts a use: false once the port is closing (the caller leaves the record alone).
bool EnterPortUse(LM_PORT_RECORD* record);
// Ends a use; the last one after a ClosePort that could not wait it out tears the record down.
void LeavePortUse(LM_PORT_RECORD* record);

class PortUse {
 public:
  explicit PortUse(LM_PORT_RECORD* record) : record_(EnterPortUse(record) ? record : nullptr) {}
  ~PortUse() {
    if (record_) LeavePortUse(record_);
  }
  PortUse(const PortUse&) = delete;
  PortUse& operator=(const PortUse&) = delete;
  explicit operator bool() const { return record_ != nullptr; }

 private:
  LM_PORT_RECORD* record_;
};

// ClosePort's side. Sets Closing; from then on EnterPortUse refuses.
void MarkPortClosing(LM_PORT_RECORD* record);
// Whether MarkPortClosing has run, read under the record's lock (for threads that hold a use).
bool IsPortClosing(LM_PORT_RECORD* record);
// Waits up to `timeoutMs` for the uses to end. True: none is left and the caller tears down now; false:
// `teardown` runs when the last use ends.
bool WaitPortIdleOrHandOver(LM_PORT_RECORD* record, DWORD timeoutMs, void (*teardown)(LM_PORT_RECORD*));

// The port-job bit, tested and set as one step: of two callers only the first gets the port.
bool TryTakePortJob(LM_PORT_RECORD* record);
void ReleasePortJob(LM_PORT_RECORD* record);
bool HasPortJob(LM_PORT_RECORD* record);

// The names the request-server thread fills while a job may already read them.
enum class PortNameField { kServerName, kDriverName, kSpoolerServerName, kSpoolerShortName };
struct LmPortNames {
  WCHAR ServerName[kLmPathChars];
  WCHAR DriverName[kLmPathChars];
  WCHAR SpoolerServerName[kLmPathChars];
  WCHAR SpoolerShortName[kLmPathChars];
};
// Stores a name (cut to 259 characters; NULL empties it).
void SetPortName(LM_PORT_RECORD* record, PortNameField field, LPCWSTR value);
LmPortNames ReadPortNames(LM_PORT_RECORD* record);
