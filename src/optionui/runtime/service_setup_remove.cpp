// Remove: stop the service (asking it to stop when it does not on its own), delete it, take away the
// manager's log-on entry, the pipe entry and the firewall port, and wait until the service is gone.
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/service_setup.h"

namespace ou::setup {
namespace {

constexpr ULONGLONG kStopLimitMs = 10000;
// A wait hint of 0 is no reason to poll without pause.
constexpr DWORD kMinPauseMs = 100;
constexpr int kGoneTries = 51;
constexpr DWORD kGonePauseMs = 100;

DWORD Pause(const SERVICE_STATUS& status) { return status.dwWaitHint > kMinPauseMs ? status.dwWaitHint : kMinPauseMs; }

void StopService(SC_HANDLE service, ULONGLONG start) {
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED) return;
  Sleep(Pause(status));
  if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED) return;
  if (GetTickCount64() - start <= kStopLimitMs) ControlService(service, SERVICE_CONTROL_STOP, &status);
  while (GetTickCount64() - start <= kStopLimitMs) {
    Sleep(Pause(status));
    if (!QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED) return;
  }
}

bool DeleteTheService(SC_HANDLE manager) {
  ScopedServiceHandle service(OpenServiceW(manager, kServiceName, DELETE));
  if (!service) return false;
  return DeleteService(service.get()) != FALSE;
}

// A value already gone counts as removed.
bool RemoveManagerEntry() {
  ScopedKey key;
  LONG opened = OpenKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_WRITE, key);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  LONG deleted = RegDeleteValueW(key.get(), kRunValue);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Whatever an earlier install left, also when the service itself is gone already.
bool RemoveTraces() {
  bool entry = RemoveManagerEntry();
  CouUnsetupNullPipe(kBrokerPipe);
  CouSetupFirewallPortClose(kPort, kPortName);
  return entry;
}

// Only "does not exist" means absent: a service this caller may not open is still there.
bool Absent() { return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST; }

bool AwaitGone(SC_HANDLE manager) {
  for (int attempt = 0; attempt < kGoneTries; ++attempt) {
    if (!ScopedServiceHandle(OpenServiceW(manager, kServiceName, DELETE))) return Absent();
    Sleep(kGonePauseMs);
  }
  return false;
}

}  // namespace

bool Remove(SC_HANDLE manager) {
  ULONGLONG start = GetTickCount64();
  ScopedServiceHandle service(OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS));
  if (!service) return Absent() && RemoveTraces();
  StopService(service.get(), start);
  service.reset();
  if (!DeleteTheService(manager)) return false;
  bool traces = RemoveTraces();
  return AwaitGone(manager) && traces;
}

}  // namespace ou::setup
