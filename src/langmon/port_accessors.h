// Short reads and writes of a port record's fields for the monitor's other parts. The port-job bit is
// tested and changed through port_guard.h (TryTakePortJob, ReleasePortJob, HasPortJob), under the
// record's lock.
#pragma once
#include "langmon/port_record.h"

inline LPWSTR PortPrinterName(LM_PORT_RECORD* r) { return r->PrinterName; }
inline LPWSTR PortDocumentName(LM_PORT_RECORD* r) { return r->DocumentName; }
inline LPWSTR PortNameOf(const LM_PORT_RECORD* r) { return r->PortName; }
inline DWORD PortPassThrough(const LM_PORT_RECORD* r) { return r->PassThrough; }
inline void SetPassThrough(LM_PORT_RECORD* r, DWORD value) { r->PassThrough = value; }
inline DWORD PortJobId(const LM_PORT_RECORD* r) { return r->JobId; }
inline HANDLE PortPrinter(const LM_PORT_RECORD* r) { return r->Printer; }
inline DWORD* PortPropertyOf(LM_PORT_RECORD* r) { return &r->PortProperty; }
inline LM_MONITOR_RECORD* PortOwner(const LM_PORT_RECORD* r) { return r->OwnerMonitor; }
