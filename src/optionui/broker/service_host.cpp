#include "service_host.h"

#include <winsvc.h>

#include <mutex>

#include "broker_run.h"
#include "common/scoped_handles.h"

namespace broker {
namespace {

// Starting and stopping take a moment (listeners up, workers ended); callers poll at these intervals.
constexpr DWORD kStartWaitHint = 2000;
constexpr DWORD kStopWaitHint = 1000;

// The control handler and the service's own thread both report: one at a time.
struct ServiceState {
  std::mutex lock;
  SERVICE_STATUS_HANDLE handle = nullptr;
  HANDLE stop = nullptr;
  SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, NO_ERROR, 0, 0, 0};
};
ServiceState service;

void Report(DWORD state, DWORD exitCode, DWORD waitHint) {
  std::lock_guard<std::mutex> hold(service.lock);
  service.status.dwCurrentState = state;
  service.status.dwWin32ExitCode = exitCode;
  service.status.dwWaitHint = waitHint;
  service.status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  service.status.dwCheckPoint = pending ? service.status.dwCheckPoint + 1 : 0;
  SetServiceStatus(service.handle, &service.status);
}

DWORD WINAPI Control(DWORD control, DWORD, LPVOID, LPVOID) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      Report(SERVICE_STOP_PENDING, NO_ERROR, kStopWaitHint);
      SetEvent(service.stop);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void ReportRunning(void*) { Report(SERVICE_RUNNING, NO_ERROR, 0); }

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  service.handle = RegisterServiceCtrlHandlerExW(kServiceName, Control, nullptr);
  if (!service.handle) return;
  Report(SERVICE_START_PENDING, NO_ERROR, kStartWaitHint);
  service.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool ran = service.stop && RunBroker(service.stop, ReportRunning, nullptr);
  DWORD error = ran ? NO_ERROR : GetLastError();
  if (service.stop) CloseHandle(service.stop);
  Report(SERVICE_STOPPED, ran ? NO_ERROR : (error ? error : ERROR_SERVICE_SPECIFIC_ERROR), 0);
}

void SignalReady(void* ready) { SetEvent(static_cast<HANDLE>(ready)); }

}  // namespace

int RunConsole() {
  ScopedHandle stop(CreateEventW(nullptr, TRUE, FALSE, kConsoleStopEvent));
  ScopedHandle ready(CreateEventW(nullptr, TRUE, FALSE, kConsoleReadyEvent));
  if (!stop || !ready) return 1;
  return RunBroker(stop.get(), SignalReady, ready.get()) ? 0 : 2;
}

int RunService() {
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(kServiceName), ServiceMain}, {nullptr, nullptr}};
  if (StartServiceCtrlDispatcherW(table)) return 0;
  if (GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) return kNoServiceManager;
  return 1;
}

}  // namespace broker
