// StartServiceW: the service's program started as its own process in session 0 under the service's
// account, then the wait until its dispatcher has taken the service.
#include <windows.h>
#include <winplat/control.h>
#include <winplat/process_control.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "svc/control_channel.h"
#include "svc/database.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace kp = kernel::processes;
namespace {

// The service's first status: the manager waits 2 s for its first report, as Windows does.
constexpr DWORD kFirstWaitHint = 2000;

// The machine account a service runs as, from its ObjectName.
std::string account_user(std::u16string_view object_name) {
  struct Alias {
    const char16_t* name;
    const char* user;
  };
  static constexpr Alias kAliases[] = {{u"LocalSystem", "SYSTEM"},
                                       {u".\\LocalSystem", "SYSTEM"},
                                       {u"NT AUTHORITY\\SYSTEM", "SYSTEM"},
                                       {u"NT AUTHORITY\\LocalService", "LOCAL SERVICE"},
                                       {u"NT AUTHORITY\\NetworkService", "NETWORK SERVICE"}};
  for (const auto& a : kAliases)
    if (equal_nocase(object_name, a.name)) return a.user;
  size_t slash = object_name.rfind(u'\\');  // ".\user" and "COMPUTER\user" are local accounts
  return to_utf8(slash == std::u16string_view::npos ? object_name : object_name.substr(slash + 1));
}

struct Launch {
  std::u16string command;
  std::string user;
};

DWORD mark_starting(const ScObject& object, DWORD argc, LPCWSTR* argv, Launch& launch) {
  DatabaseLock lock;
  auto s = find_service(object.name);
  if (!s) return ERROR_SERVICE_DOES_NOT_EXIST;
  if (s->config.marked_for_delete) return ERROR_SERVICE_MARKED_FOR_DELETE;
  if (s->config.start == SERVICE_DISABLED) return ERROR_SERVICE_DISABLED;
  if (s->runtime.active()) return ERROR_SERVICE_ALREADY_RUNNING;
  Runtime& r = s->runtime;
  r.status = SERVICE_STATUS_PROCESS{s->config.type, SERVICE_START_PENDING, 0, NO_ERROR, 0, 0, kFirstWaitHint, 0, 0};
  r.process = kp::self_key();  // until the program runs, the starter answers for it
  r.connected = 0;
  r.args = {s->config.name};
  for (DWORD i = 0; i < argc; ++i) r.args.emplace_back(wview(argv[i]));
  save(*s);
  WCHAR expanded[32768];
  DWORD n = ExpandEnvironmentStringsW(s->config.image_path.c_str(), expanded, 32768);
  launch.command = n > 0 && n <= 32768 ? std::u16string(expanded) : s->config.image_path;
  launch.user = account_user(s->config.object_name);
  return ERROR_SUCCESS;
}

// Applies `change` to the service's runtime state under the lock.
template <class F>
void update(const ScObject& object, F change) {
  DatabaseLock lock;
  if (auto s = find_service(object.name)) {
    change(s->runtime);
    save(*s);
  }
}

DWORD launch(Launch l, PROCESS_INFORMATION& pi) {
  HANDLE token = CreateSessionToken(l.user, 0);
  if (!token) return GetLastError();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  BOOL ok = CreateProcessAsUserW(token, nullptr, l.command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                 u"C:\\Windows\\System32", &si, &pi);
  DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(token);
  return error;
}

bool connected(const ScObject& object) {
  DatabaseLock lock;
  auto s = find_service(object.name);
  return s && s->runtime.connected;
}

// ERROR_SUCCESS once the program's dispatcher has the service; else the program is ended and the
// service stopped with the reason.
DWORD await_dispatcher(const ScObject& object, HANDLE process) {
  HANDLE signal = open_signal(object.key, Signal::kConnected);
  ULONGLONG deadline = GetTickCount64() + start_timeout_ms();
  DWORD error = ERROR_SERVICE_REQUEST_TIMEOUT;
  for (;;) {
    if (connected(object)) {
      error = ERROR_SUCCESS;
      break;
    }
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
      error = ERROR_PROCESS_ABORTED;  // ended before it reached its dispatcher
      break;
    }
    if (!wait_signal(signal, process, deadline) && !connected(object)) break;
  }
  if (signal) CloseHandle(signal);
  if (error == ERROR_SUCCESS) return error;
  TerminateProcess(process, error);
  update(object, [&](Runtime& r) { set_stopped(r, error); });
  return error;
}

BOOL start_service(SC_HANDLE h, DWORD argc, LPCWSTR* argv) {
  auto object = service_of(h);
  if (!object) return kernel::fail(ERROR_INVALID_HANDLE);
  if (!(object->access & SERVICE_START)) return kernel::fail(ERROR_ACCESS_DENIED);
  if (argc && !argv) return kernel::fail(ERROR_INVALID_PARAMETER);
  for (DWORD i = 0; i < argc; ++i)
    if (!argv[i]) return kernel::fail(ERROR_INVALID_PARAMETER);
  Launch l;
  if (DWORD e = mark_starting(*object, argc, argv, l)) return kernel::fail(e);
  PROCESS_INFORMATION pi{};
  if (DWORD e = launch(std::move(l), pi)) {
    update(*object, [&](Runtime& r) { set_stopped(r, e); });
    return kernel::fail(e);
  }
  update(*object, [&](Runtime& r) {
    r.process = kp::key_of(pi.dwProcessId).value_or(ProcessKey{});
    r.status.dwProcessId = pi.dwProcessId;
  });
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  DWORD error = await_dispatcher(*object, pi.hProcess);
  CloseHandle(pi.hProcess);
  return error ? kernel::fail(error) : TRUE;
}

}  // namespace
}  // namespace winplat::svc

WINBASEAPI BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors) {
  return winplat::edge::call("StartServiceW", 
      FALSE, [&] { return winplat::svc::start_service(hService, dwNumServiceArgs, lpServiceArgVectors); });
}
