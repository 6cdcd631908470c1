// The port's "Property" value in the spooler's monitor registry (the MONITORREG of the record's
// MONITORINIT, rooted at the monitor's key): each port has a key of its name there. Every function
// returns BOOL and leaves the registry's result as the last error; missing arguments give
// ERROR_INVALID_PARAMETER.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

inline constexpr int kPortKeyNameChars = 256;

// A port's property as handed between records: the port name and a second text (both copied behind
// the fields, in the same global block; NULL when not given), the name inline, and the value.
struct PORT_PROPERTY_RECORD {
  LPWSTR PortName;
  LPWSTR SecondName;
  WCHAR Name[kPortKeyNameChars];
  DWORD Property;
};

// Global memory, freed with GlobalFree; NULL when out of memory.
PORT_PROPERTY_RECORD* CreatePortPropertyRecord(LPCWSTR portName, LPCWSTR secondName, DWORD property);

BOOL SetPortPropertyValue(LM_PORT_RECORD* record, LPCWSTR portName, DWORD value);
BOOL CreatePortKey(LM_PORT_RECORD* record, LPCWSTR portName);
BOOL DeletePortKey(LM_PORT_RECORD* record, LPCWSTR keyName);
// With no port name, the value of the monitor's own key.
BOOL GetPortProperty(LM_PORT_RECORD* record, LPCWSTR portName, DWORD* value);
BOOL SetPortProperty(LM_PORT_RECORD* record, LPCWSTR portName, DWORD value);
BOOL CountPortKeys(LM_PORT_RECORD* record, DWORD* count);
BOOL EnumPortKey(LM_PORT_RECORD* record, LPWSTR buffer, DWORD chars, DWORD index);

// Between a property record and a port record of the same port (names compared without case).
BOOL LoadPortProperty(PORT_PROPERTY_RECORD* property, LM_PORT_RECORD* port);
// Flag bit 0: also store the value in the registry.
BOOL StorePortProperty(LM_PORT_RECORD* record, LM_PORT_RECORD* port, const PORT_PROPERTY_RECORD* property,
                       DWORD flags);
BOOL CreatePortEntry(LM_PORT_RECORD* record, LM_PORT_RECORD* port, const PORT_PROPERTY_RECORD* property);
