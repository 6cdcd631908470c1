// orbtcpmon.dll: the printer maker's port monitor "ORBELL TCP/IP Port". Its ports ("TCP_<address>") live
// under the monitor's registry key; each sends raw job data over TCP to the port's address and port (9100)
// and asks the printer's state over a control connection. Ports are made through Xcv "AddPortPlus".
#include <winsplp.h>

#include "common/live_handles.h"
#include "common/monitor_edge.h"
#include "common/port_info.h"
#include "tcpip/tcpip_port.h"
#include "tcpip/tcpip_xcv.h"

namespace sim::ports {
namespace {

constexpr std::u16string_view kMonitorName = u"ORBELL TCP/IP Port";
constexpr std::u16string_view kDescription = u"ORBELL TCP/IP printer port";

struct TcpipMonitor {
  explicit TcpipMonitor(const MONITORINIT& init) : store(std::make_shared<PortStore>(init)) {}
  std::shared_ptr<PortStore> store;  // shared with the open ports
};

struct XcvSession {
  std::shared_ptr<PortStore> store;
  ACCESS_MASK access;
};

// Goes with the library when it is unloaded.
LiveHandles& Live() {
  static LiveHandles live;
  return live;
}

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

BOOL WINAPI EnumPorts(HANDLE monitor, LPWSTR, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                      LPDWORD returned) {
  return Guard(kTcpipModule, "EnumPorts", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    std::vector<PortListing> list;
    for (const std::u16string& name : m->store->Names()) {
      if (winplat::TakeFault(SwitchName(kTcpipModule, "EnumPorts:" + Narrow(name)))) continue;
      list.push_back({name, std::u16string(kMonitorName), std::u16string(kDescription),
                      PORT_TYPE_WRITE | PORT_TYPE_READ | PORT_TYPE_NET_ATTACHED});
    }
    return PackPorts(list, level, ports, size, needed, returned);
  });
}

BOOL WINAPI OpenPort(HANDLE monitor, LPWSTR name, PHANDLE handle) {
  return Guard(kTcpipModule, "OpenPort", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    if (!handle) throw PortFailure{ERROR_INVALID_PARAMETER};
    auto entry = name ? m->store->Find(name) : std::nullopt;
    if (!entry) throw PortFailure{ERROR_UNKNOWN_PORT};
    *handle = Live().Add(std::make_shared<TcpipPort>(m->store, *entry));
    return true;
  });
}

template <class Call>
BOOL PortCall(std::string_view function, HANDLE port, Call&& call) {
  return Guard(kTcpipModule, function, [&] { return call(Live().Get<TcpipPort>(port)); });
}

BOOL WINAPI StartDocPort(HANDLE port, LPWSTR, DWORD, DWORD level, LPBYTE info) {
  return PortCall("StartDocPort", port, [&](const std::shared_ptr<TcpipPort>& p) {
    if (level != 1 && level != 2) throw PortFailure{ERROR_INVALID_LEVEL};
    if (!info) throw PortFailure{ERROR_INVALID_PARAMETER};
    return p->StartDoc();
  });
}

BOOL WINAPI WritePort(HANDLE port, LPBYTE data, DWORD size, LPDWORD written) {
  return PortCall("WritePort", port, [&](const std::shared_ptr<TcpipPort>& p) { return p->Write(data, size, written); });
}

BOOL WINAPI ReadPort(HANDLE port, LPBYTE data, DWORD size, LPDWORD read) {
  return PortCall("ReadPort", port, [&](const std::shared_ptr<TcpipPort>& p) { return p->Read(data, size, read); });
}

BOOL WINAPI EndDocPort(HANDLE port) {
  return PortCall("EndDocPort", port, [](const std::shared_ptr<TcpipPort>& p) { return p->EndDoc(); });
}

BOOL WINAPI ClosePort(HANDLE port) {
  return Guard(kTcpipModule, "ClosePort", [&] {
    Live().Remove(port);
    return true;
  });
}

BOOL WINAPI DeletePort(HANDLE monitor, LPWSTR, HWND, LPWSTR name) {
  return Guard(kTcpipModule, "DeletePort", [&] {
    auto m = Live().Get<TcpipMonitor>(monitor);
    if (!name) throw PortFailure{ERROR_INVALID_PARAMETER};
    if (LONG r = m->store->Delete(name)) throw PortFailure{static_cast<DWORD>(r)};
    return true;
  });
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE port, DWORD control, LPWSTR valueName, LPWSTR in, DWORD inSize,
                                   LPWSTR out, DWORD outSize, LPDWORD returned) {
  return PortCall("GetPrinterDataFromPort", port, [&](const std::shared_ptr<TcpipPort>& p) {
    return p->ControlCode(control, valueName, in, inSize, out, outSize, returned);
  });
}

BOOL WINAPI SetPortTimeOuts(HANDLE port, LPCOMMTIMEOUTS timeouts, DWORD) {
  return PortCall("SetPortTimeOuts", port, [&](const std::shared_ptr<TcpipPort>& p) { return p->SetTimeouts(timeouts); });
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
  return GuardStatus(kTcpipModule, "XcvDataPort", [&]() -> DWORD {
    auto s = Live().Get<XcvSession>(xcv);
    std::u16string_view request = name ? name : u"";
    if (request == u"AddPortPlus") {
      if (!(s->access & SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
      return AddPortPlus(*s->store, in, inSize, out, outSize, needed);
    }
    if (request == u"SetKxStatusSize") return SetKxStatusSize(*s->store, in, inSize);
    return ERROR_NOT_SUPPORTED;
  });
}

BOOL WINAPI XcvClosePort(HANDLE xcv) {
  return Guard(kTcpipModule, "XcvClosePort", [&] {
    Live().Remove(xcv);
    return true;
  });
}

VOID WINAPI Shutdown(HANDLE monitor) {
  Guard(kTcpipModule, "Shutdown", [&] {
    Live().Remove(monitor);
    return true;
  });
}

MONITOR2 MakeTable() {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnEnumPorts = EnumPorts;
  t.pfnOpenPort = OpenPort;
  t.pfnStartDocPort = StartDocPort;
  t.pfnWritePort = WritePort;
  t.pfnReadPort = ReadPort;
  t.pfnEndDocPort = EndDocPort;
  t.pfnClosePort = ClosePort;
  t.pfnDeletePort = DeletePort;
  t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
  t.pfnSetPortTimeOuts = SetPortTimeOuts;
  t.pfnXcvOpenPort = XcvOpenPort;
  t.pfnXcvDataPort = XcvDataPort;
  t.pfnXcvClosePort = XcvClosePort;
  t.pfnShutdown = Shutdown;
  return t;
}

MONITOR2 g_table = MakeTable();

}  // namespace
}  // namespace sim::ports

DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor) {
  using namespace sim::ports;
  LPMONITOR2 table = nullptr;
  Guard(kTcpipModule, "InitializePrintMonitor2", [&] {
    if (!init || init->cbSize < sizeof(MONITORINIT) || !monitor || !init->pMonitorReg ||
        init->pMonitorReg->cbSize < sizeof(MONITORREG))
      throw PortFailure{ERROR_INVALID_PARAMETER};
    *monitor = Live().Add(std::make_shared<TcpipMonitor>(*init));
    table = &g_table;
    return true;
  });
  return table;
}
