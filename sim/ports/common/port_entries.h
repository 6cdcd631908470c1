// The MONITOR2 members every monitor answers the same way: a call on an open port checks the handle,
// passes the fault switch "<module>!<function>" and goes to the port object; closing a port or shutting
// the monitor down takes its handle back. `Monitor` names the monitor: `Port` (its port class), `kModule`
// and `Live()` (its live handles).
#pragma once
#include <winsplp.h>

#include <memory>
#include <string_view>

#include "common/live_handles.h"
#include "common/monitor_edge.h"

namespace sim::ports {

// The document levels StartDocPort takes.
inline void CheckDocInfo(DWORD level, const BYTE* info) {
  if (level != 1 && level != 2) throw PortFailure{ERROR_INVALID_LEVEL};
  if (!info) throw PortFailure{ERROR_INVALID_PARAMETER};
}

// Takes a handle back under the switch "<module>!<function>".
inline BOOL TakeBack(LiveHandles& live, std::string_view module, std::string_view function, HANDLE handle) {
  return Guard(module, function, [&] {
    live.Remove(handle);
    return true;
  });
}

template <class Monitor>
struct PortEntries {
  using Port = typename Monitor::Port;

  template <class Call>
  static BOOL PortCall(std::string_view function, HANDLE port, Call&& call) {
    return Guard(Monitor::kModule, function, [&] { return call(Monitor::Live().template Get<Port>(port)); });
  }

  static BOOL WINAPI WritePort(HANDLE port, LPBYTE data, DWORD size, LPDWORD written) {
    return PortCall("WritePort", port, [&](const std::shared_ptr<Port>& p) { return p->Write(data, size, written); });
  }
  static BOOL WINAPI ReadPort(HANDLE port, LPBYTE data, DWORD size, LPDWORD read) {
    return PortCall("ReadPort", port, [&](const std::shared_ptr<Port>& p) { return p->Read(data, size, read); });
  }
  static BOOL WINAPI EndDocPort(HANDLE port) {
    return PortCall("EndDocPort", port, [](const std::shared_ptr<Port>& p) { return p->EndDoc(); });
  }
  static BOOL WINAPI ClosePort(HANDLE port) { return TakeBack(Monitor::Live(), Monitor::kModule, "ClosePort", port); }
  static BOOL WINAPI GetPrinterDataFromPort(HANDLE port, DWORD control, LPWSTR valueName, LPWSTR in, DWORD inSize,
                                            LPWSTR out, DWORD outSize, LPDWORD returned) {
    return PortCall("GetPrinterDataFromPort", port, [&](const std::shared_ptr<Port>& p) {
      return p->ControlCode(control, valueName, in, inSize, out, outSize, returned);
    });
  }
  static BOOL WINAPI SetPortTimeOuts(HANDLE port, LPCOMMTIMEOUTS timeouts, DWORD) {
    return PortCall("SetPortTimeOuts", port, [&](const std::shared_ptr<Port>& p) { return p->SetTimeouts(timeouts); });
  }
  static VOID WINAPI Shutdown(HANDLE monitor) { TakeBack(Monitor::Live(), Monitor::kModule, "Shutdown", monitor); }

  // The table with its size and the members above; the monitor sets its own.
  static MONITOR2 Table() {
    MONITOR2 t{};
    t.cbSize = sizeof(MONITOR2);
    t.pfnWritePort = WritePort;
    t.pfnReadPort = ReadPort;
    t.pfnEndDocPort = EndDocPort;
    t.pfnClosePort = ClosePort;
    t.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
    t.pfnSetPortTimeOuts = SetPortTimeOuts;
    t.pfnShutdown = Shutdown;
    return t;
  }
};

}  // namespace sim::ports
