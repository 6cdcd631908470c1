// OpenProcess, GetProcessId, GetExitCodeProcess, TerminateProcess and ExitProcess.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/process_objects.h"

namespace winplat::kernel::processes {
namespace {

constexpr DWORD kQueryRights = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;
// How long TerminateProcess waits for the host to take the process down, so that its handle is
// signalled by the time the caller waits on it.
constexpr int kKillWaitMs = 5000;

DWORD granted(DWORD desired) {
  if (desired & MAXIMUM_ALLOWED) return PROCESS_ALL_ACCESS;
  if (desired & GENERIC_ALL) desired |= PROCESS_ALL_ACCESS;
  return desired;
}

std::shared_ptr<ProcessObject> process_or_error(HANDLE h, DWORD rights) {
  auto process = resolve_process(h);
  if (!process)
    SetLastError(ERROR_INVALID_HANDLE);
  else if (!process->allows(rights))
    SetLastError(ERROR_ACCESS_DENIED);
  else
    return process;
  return nullptr;
}

void wait_for_death(int pidfd) {
  pollfd p{pidfd, POLLIN, 0};
  int rc = 0;
  do {
    rc = ::poll(&p, 1, kKillWaitMs);
  } while (rc < 0 && errno == EINTR);
}

// The exit code goes into the table before the kill, so nobody sees the process ended without it.
BOOL terminate(ProcessObject& process, DWORD code) {
  if (process.key() == self_key()) {
    record_exit(process.map(), process.key(), code);
    ::_exit(static_cast<int>(code));
  }
  if (process.ended()) return fail(ERROR_ACCESS_DENIED);
  record_exit(process.map(), process.key(), code);
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid(), 0));
  if (!alive(process.key())) {
    if (pidfd >= 0) ::close(pidfd);
    return TRUE;
  }
  int rc = ::kill(process.key().pid, SIGKILL);
  if (rc != 0 && errno == EPERM) {
    if (pidfd >= 0) ::close(pidfd);
    return fail(ERROR_ACCESS_DENIED);
  }
  if (pidfd >= 0) {
    wait_for_death(pidfd);
    ::close(pidfd);
  }
  shared::publish_change(process.map().region());
  return TRUE;
}

}  // namespace
}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
  return winplat::edge::call("OpenProcess", nullptr, [&]() -> HANDLE {
    auto map = k::shared::region_map();
    std::optional<kp::ProcessKey> key;
    if (dwProcessId == static_cast<DWORD>(::getpid()))
      key = kp::self_key();
    else if (auto info = kp::find_running(*map, dwProcessId))
      key = info->process;
    if (!key) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return winplat::handle_insert(kp::make_process_object(map, *key, kp::granted(dwDesiredAccess)));
  });
}

WINBASEAPI DWORD WINAPI GetProcessId(HANDLE Process) {
  return winplat::edge::call("GetProcessId", 0, [&]() -> DWORD {
    auto process = kp::process_or_error(Process, kp::kQueryRights);
    return process ? process->pid() : 0;
  });
}

WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  return winplat::edge::call("GetExitCodeProcess", FALSE, [&]() -> BOOL {
    auto process = kp::process_or_error(hProcess, kp::kQueryRights);
    if (!process) return FALSE;
    if (!lpExitCode) return k::fail(ERROR_NOACCESS);
    *lpExitCode = process->exit_code();
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  return winplat::edge::call("TerminateProcess", FALSE, [&]() -> BOOL {
    auto process = kp::process_or_error(hProcess, PROCESS_TERMINATE);
    return process ? kp::terminate(*process, uExitCode) : FALSE;
  });
}

// The C run-time's exit: atexit handlers, static destructors and DLL_PROCESS_DETACH run; the code
// reaches the process table through the exit handler installed at load.
WINBASEAPI void WINAPI ExitProcess(UINT uExitCode) {
  (void)winplat::edge::fault("ExitProcess");  // cannot fail: taken and ignored
  std::exit(static_cast<int>(uExitCode));
}
