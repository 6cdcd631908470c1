// Where a job came from: the machine the spooler names for it, against this spooler's own names.
#include "langmon/job_start.h"
#include "langmon/port_guard.h"

namespace {

bool SameName(LPCWSTR a, LPCWSTR b) { return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL; }

}  // namespace

LPCWSTR TakeJobOrigin(LM_PORT_RECORD* port, LPCWSTR machineName) {
  port->RemotePrinter = 0;
  port->JobMachineName[0] = 0;
  if (!machineName || !machineName[0]) return nullptr;
  LPCWSTR name = machineName;
  if (name[0] == u'\\' && name[1] == u'\\') name += 2;
  lstrcpynW(port->JobMachineName, name, kLmPathChars);
  LmPortNames names = ReadPortNames(port);
  if (SameName(port->JobMachineName, names.SpoolerServerName)) return nullptr;
  if (!SameName(port->JobMachineName, names.SpoolerShortName)) port->RemotePrinter = 1;
  return port->JobMachineName;
}
