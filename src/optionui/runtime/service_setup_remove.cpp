// Remove: stop the service (asking it to stop when it does not on its own), delete it, take away the
// manager's log-on entry, the pipe entry and the firewall port, and wait until the service is gone.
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
  SC_HANDLE service = OpenServiceW(manager, kServiceName, DELETE);
  if (!service) return false;
  BOOL deleted = DeleteService(service);
  CloseServiceHandle(service);
  return deleted != FALSE;
}

// A value already gone counts as removed.
bool RemoveManagerEntry() {
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  LONG deleted = RegDeleteValueW(key, kRunValue);
  RegCloseKey(key);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Whatever an earlier install left, also when the service itself is gone already.
bool RemoveTraces() {
  bool entry = RemoveManagerEntry();
  CouUnsetupNullPipe(kBrokerPipe);
  CouSetupFirewallPortClose(kPort, kPortName);
  return entry;
}

bool AwaitGone(SC_HANDLE manager) {
  for (int attempt = 0; attempt < kGoneTries; ++attempt) {
    SC_HANDLE service = OpenServiceW(manager, kServiceName, DELETE);
    if (!service) return true;
    CloseServiceHandle(service);
    Sleep(kGonePauseMs);
  }
  return false;
}

}  // namespace

BOOL Remove(SC_HANDLE manager) {
  ULONGLONG start = GetTickCount64();
  SC_HANDLE service = OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS);
  if (!service) return RemoveTraces() ? TRUE : FALSE;
  StopService(service, start);
  CloseServiceHandle(service);
  if (!DeleteTheService(manager)) return FALSE;
  bool traces = RemoveTraces();
  return AwaitGone(manager) && traces ? TRUE : FALSE;
}

}  // namespace ou::setup
