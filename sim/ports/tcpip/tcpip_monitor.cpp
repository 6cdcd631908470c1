// orbtcpmon.dll: the printer maker's port monitor "ORBELL TCP/IP Port". Its ports ("TCP_<address>") live
// under the monitor's registry key; each sends raw job data over TCP to the port's address and port (9100)
// and asks the printer's state over a control connection. Ports are made through Xcv "AddPortPlus".
#include <winsplp.h>

#include "common/live_handles.h"
#include "common/monitor_edge.h"
#include "common/port_entries.h"
#include "common/port_info.h"
#include "tcpip/tcpip_port.h"
#include "tcpip/tcpip_xcv.h"

namespace sim::ports {
namespace {

constexpr std::u16string_view kMonitorName = u"ORBELL TCP/IP Port";
constexpr std::u16string_view kDescription = u"ORBELL TCP/IP printer port";

// What a monitor handle stands for. Ports and Xcv sessions copy the `store` pointer, so the
// PortStore lives on while any of them does, even after the monitor object is gone.
struct TcpipMonitor {
  explicit TcpipMonitor(const MONITORINIT& init) : store(std::make_shared<PortStore>(init)) {}
  std::shared_ptr<PortStore> store;  // shared with the open ports
};

// What an Xcv handle stands for. The access mask is only recorded at open; XcvDataPort checks it
// when a request needs it.
struct XcvSession {
  std::shared_ptr<PortStore> store;
  ACCESS_MASK access;
};

// Goes with the library when it is unloaded.
LiveHandles& Live() {
  // One table holds monitors, ports and Xcv sessions alike; callers name the type they expect in
  // Get.
  static LiveHandles live;
  return live;
}

struct Tcpip {
  using Port = TcpipPort;
  static constexpr std::string_view kModule = kTcpipModule;
  // The `ports::` is needed: a plain Live() here would find this member and call itself for ever.
  static LiveHandles& Live() { return ports::Live(); }
};
using Entries = PortEntries<Tcpip>;

// Cuts each UTF-16 unit to one char, which keeps ASCII names intact. Used for fault switch names
// only.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// Names are read from the registry on every call, so ports added or deleted since the last one are
// reflected without any cache to refresh.
BOOL WINAPI EnumPorts(HANDLE monitor, LPWSTR, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                      LPDWORD returned) {
  return Guard(kTcpipModule, "EnumPorts", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    std::vector<PortListing> list;
    for (const std::u16string& name : m->store->Names()) {
      // A switch for "EnumPorts:<port name>" hides that one port from the answer; its registry
      // entry stays.
      if (winplat::TakeFault(SwitchName(kTcpipModule, "EnumPorts:" + Narrow(name)))) continue;
      list.push_back({name, std::u16string(kMonitorName), std::u16string(kDescription),
                      PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED});
    }
    return PackPorts(list, level, ports, size, needed, returned);
  });
}

// Each open makes a TcpipPort of its own, with its own lock, connections and time-outs. Nothing is
// connected yet; that waits for StartDocPort, a write or a control code.
BOOL WINAPI OpenPort(HANDLE monitor, LPWSTR name, PHANDLE handle) {
  return Guard(kTcpipModule, "OpenPort", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    if (!handle) throw PortFailure{ERROR_INVALID_PARAMETER};
    // A null name is treated like one the store doesn't have.
    auto entry = name ? m->store->Find(name) : std::nullopt;
    if (!entry) throw PortFailure{ERROR_UNKNOWN_PORT};
    *handle = Live().Add(std::make_shared<TcpipPort>(m->store, *entry));
    return true;
  });
}

// The level and pointer are checked before StartDoc, so a bad request leaves the port's current
// connection alone. The contents of `info` are not used.
BOOL WINAPI StartDocPort(HANDLE port, LPWSTR, DWORD, DWORD level, LPBYTE info) {
  return Entries::PortCall("StartDocPort", port, [&](const std::shared_ptr<TcpipPort>& p) {
    CheckDocInfo(level, info);
    return p->StartDoc();
  });
}

// Removes the registry entry only. A port already open keeps the address it copied when it was
// opened.
BOOL WINAPI DeletePort(HANDLE monitor, LPWSTR, HWND, LPWSTR name) {
  return Guard(kTcpipModule, "DeletePort", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    if (!name) throw PortFailure{ERROR_INVALID_PARAMETER};
    if (LONG r = m->store->Delete(name)) throw PortFailure{static_cast<DWORD>(r)};
    return true;
  });
}

BOOL WINAPI XcvOpenPort(HANDLE monitor, LPCWSTR, ACCESS_MASK access, PHANDLE xcv) {
  return Guard(kTcpipModule, "XcvOpenPort", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    if (!xcv) throw PortFailure{ERROR_INVALID_PARAMETER};
    *xcv = Live().Add(std::make_shared<XcvSession>(XcvSession{m->store, access}));
    return true;
  });
}

DWORD WINAPI XcvDataPort(HANDLE xcv, LPCWSTR name, PBYTE in, DWORD inSize, PBYTE out, DWORD outSize,
                         PDWORD needed) {
  // This entry returns an error code rather than a BOOL, hence GuardStatus and plain returns.
  return GuardStatus(kTcpipModule, "XcvDataPort", [&]() -> DWORD {
    auto s = Live().Get<XcvSession>(xcv);
    // A null name becomes an empty request and ends in ERROR_NOT_SUPPORTED. Names must match
    // exactly, case included.
    std::u16string_view request = name ? name : u"";
    if (request == u"AddPortPlus") {
      if (!(s->access & SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
      return AddPortPlus(*s->store, in, inSize, out, outSize, needed);
    }
    if (request == u"SetKxStatusSize") return SetKxStatusSize(*s->store, in, inSize);
    return ERROR_NOT_SUPPORTED;
  });
}

BOOL WINAPI XcvClosePort(HANDLE xcv) { return TakeBack(Live(), kTcpipModule, "XcvClosePort", xcv); }

MONITOR2 MakeTable() {
  // Starts from the shared members; whatever neither table function sets stays null.
  MONITOR2 t = Entries::Table();
  t.pfnEnumPorts = EnumPorts;
  t.pfnOpenPort = OpenPort;
  t.pfnStartDocPort = StartDocPort;
  t.pfnDeletePort = DeletePort;
  t.pfnXcvOpenPort = XcvOpenPort;
  t.pfnXcvDataPort = XcvDataPort;
  t.pfnXcvClosePort = XcvClosePort;
  return t;
}

// Static because InitializePrintMonitor2 returns its address, which must stay valid after the
// call. All monitor handles share it.
MONITOR2 g_table = MakeTable();

}  // namespace
}  // namespace sim::ports

DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor) {
  using namespace sim::ports;
  // Stays null unless every step below succeeds, so a failure returns null.
  LPMONITOR2 table = nullptr;
  Guard(kTcpipModule, "InitializePrintMonitor2", [&] {
    // The order matters: `init` is tested before its size, and its size before `pMonitorReg` is
    // read. PortStore later copies the MONITORREG, so it must be complete.
    if (!init || init->cbSize < sizeof(MONITORINIT) || !monitor || !init->pMonitorReg ||
        init->pMonitorReg->cbSize < sizeof(MONITORREG))
      throw PortFailure{ERROR_INVALID_PARAMETER};
    *monitor = Live().Add(std::make_shared<TcpipMonitor>(*init));
    table = &g_table;
    return true;
  });
  return table;
}
