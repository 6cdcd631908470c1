// RegisterServiceCtrlHandlerW / ExW and SetServiceStatus: the service program's reports to the manager.
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "svc/database.h"
#include "svc/program_state.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

SERVICE_STATUS_HANDLE register_handler(LPCWSTR name, LPHANDLER_FUNCTION handler, LPHANDLER_FUNCTION_EX handler_ex,
                                       LPVOID context) {
  if (!handler && !handler_ex) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  auto& p = program();
  std::lock_guard guard(p.lock);
  if (!p.dispatching) return SetLastError(ERROR_SERVICE_NOT_IN_EXE), nullptr;
  // A program of its own serves one service: the name is not looked at then.
  if (!p.service.own_process && !equal_nocase(wview(name), p.service.name))
    return SetLastError(ERROR_SERVICE_NOT_IN_EXE), nullptr;
  p.service.handler = handler;
  p.service.handler_ex = handler_ex;
  p.service.context = context;
  SetLastError(ERROR_SUCCESS);
  return program_status_handle();
}

bool valid_status(const SERVICE_STATUS& s) {
  return s.dwCurrentState >= SERVICE_STOPPED && s.dwCurrentState <= SERVICE_PAUSED &&
         (s.dwServiceType & (SERVICE_WIN32 | SERVICE_DRIVER)) != 0;
}

BOOL set_status(SERVICE_STATUS_HANDLE h, const SERVICE_STATUS* status) {
  auto& p = program();
  std::u16string name;
  HANDLE stopped;
  {
    std::lock_guard guard(p.lock);
    if (h != program_status_handle() || !p.dispatching) return kernel::fail(ERROR_INVALID_HANDLE);
    name = p.service.name;
    stopped = p.service.stopped;
  }
  if (!status || !valid_status(*status)) return kernel::fail(ERROR_INVALID_DATA);
  DatabaseLock lock;
  auto s = find_service(name);
  if (!s || !s->runtime.connected) return kernel::fail(ERROR_INVALID_HANDLE);
  SERVICE_STATUS_PROCESS& out = s->runtime.status;
  DWORD pid = out.dwProcessId;
  std::memcpy(&out, status, sizeof *status);
  out.dwProcessId = pid;
  if (status->dwCurrentState == SERVICE_STOPPED) {
    out.dwProcessId = 0;
    out.dwControlsAccepted = 0;
    s->runtime.process = ProcessKey{};
    s->runtime.connected = 0;
  }
  save(*s);
  if (status->dwCurrentState == SERVICE_STOPPED) SetEvent(stopped);
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

namespace svc = winplat::svc;

WINBASEAPI SERVICE_STATUS_HANDLE WINAPI RegisterServiceCtrlHandlerW(LPCWSTR lpServiceName,
                                                                    LPHANDLER_FUNCTION lpHandlerProc) {
  return winplat::edge::call("RegisterServiceCtrlHandlerW", 
      nullptr, [&] { return svc::register_handler(lpServiceName, lpHandlerProc, nullptr, nullptr); });
}

WINBASEAPI SERVICE_STATUS_HANDLE WINAPI RegisterServiceCtrlHandlerExW(LPCWSTR lpServiceName,
                                                                      LPHANDLER_FUNCTION_EX lpHandlerProc,
                                                                      LPVOID lpContext) {
  return winplat::edge::call("RegisterServiceCtrlHandlerExW", 
      nullptr, [&] { return svc::register_handler(lpServiceName, nullptr, lpHandlerProc, lpContext); });
}

WINBASEAPI BOOL WINAPI SetServiceStatus(SERVICE_STATUS_HANDLE hServiceStatus, LPSERVICE_STATUS lpServiceStatus) {
  return winplat::edge::call("SetServiceStatus", FALSE,
                             [&] { return svc::set_status(hServiceStatus, lpServiceStatus); });
}
