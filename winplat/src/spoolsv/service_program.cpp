// The body of the service program "spoolsv": the service "Spooler" under the service control manager,
// running the spooler service until it is told to stop.
#include <windows.h>

#include <winplat/spool_control.h>

#include "spoolsv/spooler_service.h"

namespace winplat::spoolsv {
namespace {

SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

void report(DWORD state, DWORD accepted, DWORD exit_code = NO_ERROR) {
  SERVICE_STATUS s{SERVICE_WIN32_OWN_PROCESS, state, accepted, exit_code, 0, 0, state == SERVICE_START_PENDING ? 5000u : 0u};
  SetServiceStatus(g_status, &s);
}

DWORD WINAPI control_handler(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    report(SERVICE_STOP_PENDING, 0);
    SetEvent(g_stop);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI service_main(DWORD, LPWSTR* argv) {
  g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_status = RegisterServiceCtrlHandlerExW(argv[0], control_handler, nullptr);
  if (!g_status) return;
  report(SERVICE_START_PENDING, 0);
  DWORD error = 0;
  if (!start_process_service(error)) {
    report(SERVICE_STOPPED, 0, error);
    return;
  }
  report(SERVICE_RUNNING, SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN);
  WaitForSingleObject(g_stop, INFINITE);
  stop_process_service();
  report(SERVICE_STOPPED, 0);
}

}  // namespace
}  // namespace winplat::spoolsv

namespace winplat {

bool StartSpoolerService() {
  DWORD error = 0;
  if (spoolsv::start_process_service(error)) return true;
  SetLastError(error);
  return false;
}

void StopSpoolerService() { spoolsv::stop_process_service(); }

int RunSpoolerServiceProgram() {
  WCHAR name[] = u"Spooler";
  SERVICE_TABLE_ENTRYW table[] = {{name, spoolsv::service_main}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : int(GetLastError());
}

}  // namespace winplat
