// Install: create the service, give it its privileges, open its port, start it and wait until it runs,
// register the manager for every log-on and start it once in the caller's session.
#include <cstring>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/service_setup.h"

namespace ou::setup {
namespace {

constexpr DWORD kFirstPrivilegedOs = 40;
constexpr DWORD kPollMinMs = 1000;
constexpr DWORD kPollMaxMs = 10000;
// A service that promises nothing (wait hint 0) gets this long without progress.
constexpr DWORD kNoHintPatienceMs = 10000;

// A double-terminated list.
constexpr WCHAR kPrivileges[] =
    u"SeImpersonatePrivilege\0SeAssignPrimaryTokenPrivilege\0SeChangeNotifyPrivilege\0SeAuditPrivilege\0"
    u"SeSecurityPrivilege\0SeCreateGlobalPrivilege\0";

SC_HANDLE CreateTheService(SC_HANDLE manager, const std::u16string& program) {
  std::u16string command = u"\"" + program + u"\"";
  return CreateServiceW(manager, kServiceName, kDisplayName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                        SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr,
                        nullptr);
}

bool GrantPrivileges(SC_HANDLE service) {
  SERVICE_REQUIRED_PRIVILEGES_INFOW privileges{const_cast<LPWSTR>(kPrivileges)};
  if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, &privileges)) return false;
  SERVICE_SID_INFO sid{SERVICE_SID_TYPE_UNRESTRICTED};
  return ChangeServiceConfig2W(service, SERVICE_CONFIG_SERVICE_SID_INFO, &sid) != FALSE;
}

bool ReadStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status) {
  DWORD needed = 0;
  return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof(status),
                              &needed) != FALSE;
}

DWORD PollInterval(DWORD waitHint) {
  DWORD tenth = waitHint / 10;
  return tenth < kPollMinMs ? kPollMinMs : tenth > kPollMaxMs ? kPollMaxMs : tenth;
}

// Until it runs, has stopped, cannot be read, or its checkpoint stands still past its wait hint.
void AwaitRunning(SC_HANDLE service, SERVICE_STATUS_PROCESS status) {
  ULONGLONG since = GetTickCount64();
  DWORD checkpoint = status.dwCheckPoint;
  while (status.dwCurrentState == SERVICE_START_PENDING) {
    Sleep(PollInterval(status.dwWaitHint));
    if (!ReadStatus(service, status)) return;
    if (status.dwCheckPoint != checkpoint) {
      checkpoint = status.dwCheckPoint;
      since = GetTickCount64();
    } else if (GetTickCount64() - since > (status.dwWaitHint ? status.dwWaitHint : kNoHintPatienceMs)) {
      return;
    }
  }
}

bool StartAndWait(SC_HANDLE manager) {
  ScopedServiceHandle service(OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS));
  if (!service) return false;
  BOOL started = StartServiceW(service.get(), 0, nullptr);
  SERVICE_STATUS_PROCESS status{};
  if (ReadStatus(service.get(), status) && started) AwaitRunning(service.get(), status);
  return service.Close();
}

bool RegisterManager(const std::u16string& command) {
  ScopedKey key;
  if (OpenKey(HKEY_LOCAL_MACHINE, kRunKey, KEY_WRITE, key) != ERROR_SUCCESS) return false;
  DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR));
  return RegSetValueExW(key.get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes) ==
         ERROR_SUCCESS;
}

bool StartManager(std::u16string command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  ScopedHandle process(info.hProcess), thread(info.hThread);  // the thread closes first
  return true;
}

}  // namespace

std::u16string ProgramPath() {
  WCHAR folder[MAX_PATH] = {};
  if (!CouGetModuleDir(folder, MAX_PATH)) return {};
  return std::u16string(folder) + u"ZPSOUSVR.EXE";
}

std::u16string ManagerCommandLine(const std::u16string& program) { return u"\"" + program + u"\" -uimanage"; }

bool Install(SC_HANDLE manager) {
  std::u16string program = ProgramPath();
  if (program.empty()) return false;
  ScopedServiceHandle service(CreateTheService(manager, program));
  if (!service) return false;
  if (CouGetOsVersion() >= kFirstPrivilegedOs && !GrantPrivileges(service.get())) return false;
  CouSetupFirewallPortOpen(kPort, kPortName);
  if (!service.Close()) return false;
  // The broker pipe is not opened to anonymous callers: its pipes admit local, identified clients only.
  if (!StartAndWait(manager)) return false;
  std::u16string command = ManagerCommandLine(program);
  if (!RegisterManager(command)) return false;
  return StartManager(command);
}

}  // namespace ou::setup
