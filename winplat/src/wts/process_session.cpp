// ProcessIdToSessionId: this process's session, or another process's: from the machine's process table
// (filled by CreateProcessW before the child runs), else from the environment it was started with
// (ORBELL_SESSION), when it lives on this machine.
#include <wtsapi32.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/api_edge.h"
#include "base/machine.h"
#include "kernel/process_table.h"

namespace fs = std::filesystem;

namespace {

BOOL fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

// The process's start-up environment; nullopt when it does not exist, errno EACCES when it may not be read.
std::optional<std::map<std::string, std::string>> start_environment(DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  if (!in) return std::nullopt;
  std::map<std::string, std::string> env;
  std::string entry;
  while (std::getline(in, entry, '\0')) {
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

bool same_machine(const std::string& root) {
  std::error_code ec;
  return !root.empty() && fs::equivalent(fs::path(root), winplat::machine::root(), ec);
}

BOOL other_process_session(DWORD pid, DWORD* out) {
  if (auto map = winplat::kernel::shared::region_map()) {
    if (auto entry = winplat::kernel::processes::find_running(*map, pid)) {
      *out = entry->session;
      return TRUE;
    }
  }
  errno = 0;
  auto env = start_environment(pid);
  if (!env) return fail(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
  auto root = env->find("ORBELL_MACHINE");
  if (root == env->end() || !same_machine(root->second)) return fail(ERROR_INVALID_PARAMETER);
  auto session = env->find("ORBELL_SESSION");
  *out = session != env->end() && !session->second.empty()
             ? static_cast<DWORD>(std::strtoul(session->second.c_str(), nullptr, 10))
             : static_cast<DWORD>(winplat::MachineSettingInt("machine", "Session", 1));
  return TRUE;
}

}  // namespace

BOOL WINAPI ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId) {
  return winplat::edge::call("ProcessIdToSessionId", FALSE, [&]() -> BOOL {
  if (!pSessionId) return fail(ERROR_INVALID_PARAMETER);
  if (dwProcessId == ::GetCurrentProcessId()) {
    *pSessionId = winplat::machine::identity().session;
    return TRUE;
  }
  return other_process_session(dwProcessId, pSessionId);
  });
}
