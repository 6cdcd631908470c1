/*
 * Keeps a process-wide linked list of monitor records, each heading its own chain of port records.
 * A lookup first picks the monitor by server name and then walks that monitor's chain by port
 * name. A port record is created unlinked, appended to a chain, and removed from it before being
 * freed. Walks and edits of the list and chains hold MonitorLock, while creating or freeing a
 * single port record takes no lock here.
 */
#include "langmon/record_list.h"

#include <cstring>

#include "langmon/monitor_globals.h"
#include "langmon/port_guard.h"

namespace {

LM_MONITOR_RECORD* g_monitors = nullptr;  // under the global lock

LM_PORT_RECORD* AllocRecord(size_t nameChars) {
  // The name lives in the same allocation as the record, so one GlobalFree releases both. GPTR
  // zero-fills the block, which leaves links and handles null and the name empty until a caller
  // sets them.
  size_t size = LmRecordSize(nameChars);
  auto* record = static_cast<LM_PORT_RECORD*>(GlobalAlloc(GPTR, size));
  if (!record) return nullptr;
  record->Signature = kLmRecordSignature;
  record->RecordSize = static_cast<DWORD>(size);
  record->PortName = LmRecordNameStorage(record);
  return record;
}

bool SameText(LPCWSTR a, LPCWSTR b) { return lstrcmpW(a, b) == 0; }

}  // namespace

bool IsValidRecord(const LM_PORT_RECORD* record) { return record && record->Signature == kLmRecordSignature; }

// The short-circuit keeps the second read inside the string: an empty name stops at its
// terminator. A name starting with two backslashes passes, one with a single backslash does not.
bool IsPassThroughName(LPCWSTR portName) { return portName && portName[0] == u'\\' && portName[1] == u'\\'; }

LM_MONITOR_RECORD* CreateMonitorRecord(PMONITORINIT init) {
  LM_MONITOR_RECORD* monitor = AllocRecord(0);
  if (!monitor) return nullptr;
  monitor->MonitorInit = init;
  // A monitor record owns itself, so OwnerMonitor leads to the monitor from either kind of record.
  monitor->OwnerMonitor = monitor;
  MonitorLock lock;
  // Walking the address of each link lets an empty list and a filled one end in the same store.
  // The same MONITORINIT given twice yields two records, and lookups return the earlier one.
  LM_MONITOR_RECORD** tail = &g_monitors;
  while (*tail) tail = &(*tail)->NextMonitor;
  *tail = monitor;
  return monitor;
}

LM_MONITOR_RECORD* FindMonitorForPrinter(LPCWSTR serverName) {
  {
    // The lock covers only this block, so it is released before the error code is set below.
    MonitorLock lock;
    for (LM_MONITOR_RECORD* m = g_monitors; m; m = m->NextMonitor) {
      PMONITORINIT init = m->MonitorInit;
      if (!init) continue;
      if (serverName ? init->pszServerName && SameText(init->pszServerName, serverName) : init->bLocal != FALSE)
        return m;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

LM_MONITOR_RECORD* FindMonitorForPrinterName(LPCWSTR printerName) {
  const WCHAR* last = nullptr;
  for (const WCHAR* p = printerName; p && *p; ++p)
    if (*p == u'\\') last = p;
  // A name without a backslash, or a null one, belongs to the local monitor.
  if (!last) return FindMonitorForPrinter(nullptr);
  WCHAR server[MAX_PATH] = {};
  // The last backslash itself is left out: for \\SRV\Label it is at index 5, so the server is
  // \\SRV. Longer text is cut to MAX_PATH - 1 characters, which keeps the zero-filled buffer
  // terminated.
  size_t length = static_cast<size_t>(last - printerName);
  if (length > MAX_PATH - 1) length = MAX_PATH - 1;
  std::memcpy(server, printerName, length * sizeof(WCHAR));
  return FindMonitorForPrinter(server);
}

LM_PORT_RECORD* FindPortRecord(LPCWSTR serverName, LPCWSTR portName) {
  LM_MONITOR_RECORD* monitor = FindMonitorForPrinter(serverName);
  if (!monitor) return nullptr;
  if (portName) {
    MonitorLock lock;
    for (LM_PORT_RECORD* p = monitor->NextPort; p; p = p->NextPort)
      if (lstrcmpiW(p->PortName, portName) == 0) return p;
  }
  SetLastError(ERROR_UNKNOWN_PORT);
  return nullptr;
}

LM_PORT_RECORD* CreatePortRecord(LM_MONITOR_RECORD* monitor, DWORD kind, LPCWSTR portName, const MONITOR2* lower) {
  if (!monitor) {
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  if (kind != kRecordKindPort && kind != kRecordKindEmpty) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty-kind record ignores both portName and lower, whatever the caller passes.
  size_t nameChars = kind == kRecordKindPort && portName ? static_cast<size_t>(lstrlenW(portName)) : 0;
  LM_PORT_RECORD* port = AllocRecord(nameChars);
  if (!port) return nullptr;
  port->OwnerMonitor = monitor;
  port->MonitorInit = monitor->MonitorInit;
  if (kind == kRecordKindPort) {
    if (lower) port->LowerMonitor = *lower;
    // The copy leaves out the terminator and relies on the zero-filled name storage for it.
    if (nameChars) std::memcpy(port->PortName, portName, nameChars * sizeof(WCHAR));
  }
  port->Guard = CreatePortGuard();
  if (!port->Guard) {
    // The record is not linked yet and has no guard, so freeing the block alone undoes everything.
    GlobalFree(port);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return port;
}

BOOL AppendPortRecord(LM_MONITOR_RECORD* monitor, LM_PORT_RECORD* port) {
  if (!monitor) {
    SetLastError(ERROR_DLL_INIT_FAILED);
    return FALSE;
  }
  // A record must have a name to join the chain, so one of the empty kind is refused here.
  if (!port || !port->PortName || !port->PortName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MonitorLock lock;
  LM_PORT_RECORD** tail = &monitor->NextPort;
  while (*tail) tail = &(*tail)->NextPort;
  *tail = port;
  port->NextPort = nullptr;
  return TRUE;
}

BOOL RemovePortRecord(LM_MONITOR_RECORD* monitor, LM_PORT_RECORD* port) {
  if (!monitor) {
    SetLastError(ERROR_DLL_INIT_FAILED);
    return FALSE;
  }
  MonitorLock lock;
  for (LM_PORT_RECORD** link = &monitor->NextPort; *link; link = &(*link)->NextPort) {
    // The pointer is compared, not the name, so duplicates of a name stay distinct. A null or
    // unlinked port matches nothing and ends in the error below.
    if (*link != port) continue;
    *link = port->NextPort;
    port->NextPort = nullptr;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

void FreePortRecord(LM_PORT_RECORD* port) {
  if (!port) return;
  // The guard goes first because its handle is stored in the block about to be freed.
  DestroyPortGuard(port->Guard);
  port->Signature = 0;  // a stale handle is refused rather than trusted
  GlobalFree(port);
}

void FreeMonitorList(LM_MONITOR_RECORD* monitor) {
  MonitorLock lock;
  if (monitor) {
    LM_PORT_RECORD* port = monitor->NextPort;
    // The chain is detached before its records are freed, and each next link is read before its
    // record goes.
    monitor->NextPort = nullptr;
    while (port) {
      LM_PORT_RECORD* next = port->NextPort;
      FreePortRecord(port);
      port = next;
    }
  }
  g_monitors = nullptr;
}
