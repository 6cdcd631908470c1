// EnumPortsW: what the monitors of the running spooler service list, else the ports the spooler keeps.
#include <windows.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "spool/packer.h"
#include "spool/port_list.h"
#include "spool/service_calls.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

using namespace winplat::spool;

BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return winplat::edge::call("EnumPortsW", FALSE, kInternalError, [&]() -> BOOL {
    if (!pcbNeeded || !pcReturned) return fail(RPC_X_NULL_REF_POINTER);
    *pcReturned = 0;
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    size_t record = Level == 1 ? sizeof(PORT_INFO_1W) : Level == 2 ? sizeof(PORT_INFO_2W) : 0;
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    DWORD error = 0;
    auto live = service::ports(error);
    if (live && error) return fail(error);
    auto ports = live ? std::move(*live) : list_ports();
    BOOL ok = pack(pPort, cbBuf, pcbNeeded, record * ports.size(), [&](Packer& pk, BYTE* records) {
      for (size_t i = 0; i < ports.size(); ++i) {
        if (Level == 1) {
          reinterpret_cast<PORT_INFO_1W*>(records)[i].pName = pk.text(ports[i].name);
          continue;
        }
        auto& r = reinterpret_cast<PORT_INFO_2W*>(records)[i];
        r.pPortName = pk.text(ports[i].name);
        r.pMonitorName = pk.text(ports[i].monitor);
        r.pDescription = pk.text(ports[i].description);
        r.fPortType = ports[i].type;
        r.Reserved = 0;
      }
    });
    if (ok) *pcReturned = DWORD(ports.size());
    return ok;
  });
}
