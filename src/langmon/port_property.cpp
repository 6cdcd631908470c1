/*
 * Keeps one DWORD per port in the spooler's registry, as a binary value under a key named after
 * the port, and creates, deletes, counts and lists those keys. Registry calls go through the
 * function table in the record's MonitorInit, which Registry checks first, and Result turns their
 * status into a BOOL and the last error. The same value also lives in the port record, and the
 * load and store functions copy it between there and a property record. A port's key must exist
 * before its value is written, since writing opens the key without creating it.
 */
#include "langmon/port_property.h"

#include <winsplp.h>

#include <cstring>

namespace {

constexpr WCHAR kPropertyValue[] = u"Property";

// The registry calls of the record's spooler, or NULL (ERROR_INVALID_PARAMETER set).
PMONITORINIT Registry(LM_PORT_RECORD* record) {
  // A NULL record is allowed here and ends in the same error as a record without registry calls.
  PMONITORINIT init = record ? record->MonitorInit : nullptr;
  if (!init || !init->pMonitorReg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return init;
}

BOOL Result(LONG status) {
  // The last error is set on success too, which clears a code left by an earlier call.
  SetLastError(static_cast<DWORD>(status));
  return status == ERROR_SUCCESS;
}

// Opens the port's key, or hands out the root when no name is given.
LONG OpenPortKey(PMONITORINIT init, LPCWSTR portName, REGSAM access, HKEYMONITOR* key) {
  if (!portName) {
    *key = init->hckRegistryRoot;
    return ERROR_SUCCESS;
  }
  return init->pMonitorReg->fpOpenKey(init->hckRegistryRoot, portName, access, key, init->hSpooler);
}

void ClosePortKey(PMONITORINIT init, LPCWSTR portName, HKEYMONITOR key) {
  // The root key comes from the spooler's MonitorInit and was not opened here, so only a named key
  // is closed.
  if (portName) init->pMonitorReg->fpCloseKey(key, init->hSpooler);
}

LONG WriteProperty(PMONITORINIT init, LPCWSTR portName, DWORD value) {
  HKEYMONITOR key = nullptr;
  LONG status = OpenPortKey(init, portName, KEY_WRITE, &key);
  if (status != ERROR_SUCCESS) return status;
  status = init->pMonitorReg->fpSetValue(key, kPropertyValue, REG_BINARY, reinterpret_cast<const BYTE*>(&value),
                                         sizeof value, init->hSpooler);
  // The key is closed whether or not the write worked, and the status of the write is what the
  // caller gets.
  ClosePortKey(init, portName, key);
  return status;
}

bool SamePort(const PORT_PROPERTY_RECORD* property, const LM_PORT_RECORD* port) {
  // The names are compared without regard to case, and a NULL on either side counts as no match.
  return property && port && lstrcmpiW(property->Name, port->PortName) == 0;
}

}  // namespace

PORT_PROPERTY_RECORD* CreatePortPropertyRecord(LPCWSTR portName, LPCWSTR secondName, DWORD property) {
  // The lengths include the terminator, and an absent name takes no room. "COM1" and "AB" need 5 +
  // 3 = 8 characters, so 16 bytes follow the structure.
  size_t first = portName ? lstrlenW(portName) + 1 : 0;
  size_t second = secondName ? lstrlenW(secondName) + 1 : 0;
  auto* record = static_cast<PORT_PROPERTY_RECORD*>(
      GlobalAlloc(GPTR, sizeof(PORT_PROPERTY_RECORD) + (first + second) * sizeof(WCHAR)));
  if (!record) return nullptr;
  // Both strings lie in the same block right behind the structure, so freeing the record frees
  // them as well. The block starts zeroed, which leaves the pointer of an absent name NULL.
  auto* strings = reinterpret_cast<LPWSTR>(record + 1);
  if (portName) {
    record->PortName = strings;
    std::memcpy(strings, portName, first * sizeof(WCHAR));
    // Name is a second copy inside the structure, cut to kPortKeyNameChars - 1 characters.
    // SamePort compares this one.
    lstrcpynW(record->Name, portName, kPortKeyNameChars);
  }
  if (secondName) {
    // With "COM1" as the first name the second starts at character 5, just after the terminator.
    record->SecondName = strings + first;
    std::memcpy(record->SecondName, secondName, second * sizeof(WCHAR));
  }
  record->Property = property;
  return record;
}

BOOL SetPortPropertyValue(LM_PORT_RECORD* record, LPCWSTR portName, DWORD value) {
  PMONITORINIT init = Registry(record);
  // A NULL name is refused here, while SetPortProperty passes it on and so writes the value at the
  // root.
  if (!init || !portName) return Result(ERROR_INVALID_PARAMETER);
  return Result(WriteProperty(init, portName, value));
}

BOOL CreatePortKey(LM_PORT_RECORD* record, LPCWSTR portName) {
  PMONITORINIT init = Registry(record);
  if (!init || !portName) return Result(ERROR_INVALID_PARAMETER);
  HKEYMONITOR key = nullptr;
  DWORD disposition = 0;
  LONG status = init->pMonitorReg->fpCreateKey(init->hckRegistryRoot, portName, 0, KEY_ALL_ACCESS, nullptr, &key,
                                               &disposition, init->hSpooler);
  // Only the key's existence is wanted, so its handle is closed at once. A key that was already
  // there is opened and also counts as success.
  if (status == ERROR_SUCCESS) init->pMonitorReg->fpCloseKey(key, init->hSpooler);
  return Result(status);
}

BOOL DeletePortKey(LM_PORT_RECORD* record, LPCWSTR keyName) {
  PMONITORINIT init = Registry(record);
  if (!init || !keyName) return Result(ERROR_INVALID_PARAMETER);
  return Result(init->pMonitorReg->fpDeleteKey(init->hckRegistryRoot, keyName, init->hSpooler));
}

BOOL GetPortProperty(LM_PORT_RECORD* record, LPCWSTR portName, DWORD* value) {
  PMONITORINIT init = Registry(record);
  if (!init || !value) return Result(ERROR_INVALID_PARAMETER);
  HKEYMONITOR key = nullptr;
  LONG status = OpenPortKey(init, portName, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return Result(status);
  // The value is read into a local, so `*value` keeps its old content when the query fails.
  DWORD type = 0, size = sizeof(DWORD), read = 0;
  status = init->pMonitorReg->fpQueryValue(key, kPropertyValue, &type, reinterpret_cast<PBYTE>(&read), &size,
                                           init->hSpooler);
  ClosePortKey(init, portName, key);
  if (status == ERROR_SUCCESS) *value = read;
  return Result(status);
}

BOOL SetPortProperty(LM_PORT_RECORD* record, LPCWSTR portName, DWORD value) {
  PMONITORINIT init = Registry(record);
  // Registry has already set the last error.
  if (!init) return FALSE;
  return Result(WriteProperty(init, portName, value));
}

BOOL CountPortKeys(LM_PORT_RECORD* record, DWORD* count) {
  PMONITORINIT init = Registry(record);
  if (!init || !count) return Result(ERROR_INVALID_PARAMETER);
  DWORD found = 0;
  // The index doubles as the count: with three keys, indexes 0 to 2 succeed, index 3 reports no
  // more items, and `found` is 3.
  for (;; ++found) {
    WCHAR name[kPortKeyNameChars];
    DWORD chars = kPortKeyNameChars;
    LONG status = init->pMonitorReg->fpEnumKey(init->hckRegistryRoot, found, name, &chars, nullptr, init->hSpooler);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // A name too long for the buffer still belongs to a key, so ERROR_MORE_DATA is counted and not
    // treated as a failure.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return Result(status);
  }
  *count = found;
  return Result(ERROR_SUCCESS);
}

BOOL EnumPortKey(LM_PORT_RECORD* record, LPWSTR buffer, DWORD chars, DWORD index) {
  PMONITORINIT init = Registry(record);
  if (!init || !buffer || !chars) return Result(ERROR_INVALID_PARAMETER);
  // Clearing first means an index past the last key leaves an empty string in the buffer and not
  // old text.
  std::memset(buffer, 0, chars * sizeof(WCHAR));
  // The call overwrites the size with the length it found, so it works on a copy, and that length
  // is not passed back.
  DWORD size = chars;
  return Result(init->pMonitorReg->fpEnumKey(init->hckRegistryRoot, index, buffer, &size, nullptr, init->hSpooler));
}

BOOL LoadPortProperty(PORT_PROPERTY_RECORD* property, LM_PORT_RECORD* port) {
  if (!SamePort(property, port)) return Result(ERROR_INVALID_PARAMETER);
  property->Property = port->PortProperty;
  return Result(ERROR_SUCCESS);
}

BOOL StorePortProperty(LM_PORT_RECORD* record, LM_PORT_RECORD* port, const PORT_PROPERTY_RECORD* property,
                       DWORD flags) {
  if (!SamePort(property, port)) return Result(ERROR_INVALID_PARAMETER);
  // The port record changes first. If the registry write then fails, the function returns FALSE
  // but the new value stays in memory.
  port->PortProperty = property->Property;
  // Only bit 0 counts: flags 1 or 3 write the registry as well, flags 0 or 2 change the port
  // record alone.
  if (flags & 1) return SetPortPropertyValue(record, port->PortName, property->Property);
  return Result(ERROR_SUCCESS);
}

BOOL CreatePortEntry(LM_PORT_RECORD* record, LM_PORT_RECORD* port, const PORT_PROPERTY_RECORD* property) {
  if (!port) return Result(ERROR_INVALID_PARAMETER);
  (void)property;  // the port's own name and value are stored
  // The key comes first because SetPortPropertyValue can only open an existing one. If the value
  // then fails to be written, the new key stays behind without it.
  if (!CreatePortKey(record, port->PortName)) return FALSE;
  return SetPortPropertyValue(record, port->PortName, port->PortProperty);
}
