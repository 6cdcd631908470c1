// AddMonitorW: registers a monitor (Control\Print\Monitors\<name>, "Driver" = its library in System32)
// and, when the spooler service runs, loads it there.
#include <windows.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/access_rights.h"
#include "spool/service_calls.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

bool in_system32(std::u16string_view dll) {
  if (dll.empty() || dll.find_first_of(u"\\/:") != std::u16string_view::npos) return false;
  WCHAR system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  std::u16string path = std::u16string(system, n) + u"\\" + std::u16string(dll);
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL add_monitor(const MONITOR_INFO_2W& info) {
  std::u16string name(wview(info.pName)), dll(wview(info.pDLLName));
  if (name.empty() || name.find(u'\\') != std::u16string::npos || dll.empty()) return fail(ERROR_INVALID_PARAMETER);
  if (info.pEnvironment && *info.pEnvironment && !find_environment(info.pEnvironment))
    return fail(ERROR_INVALID_ENVIRONMENT);
  if (!in_system32(dll)) return fail(ERROR_MOD_NOT_FOUND);
  std::u16string path = std::u16string(kMonitorsKey) + u"\\" + name;
  if (auto existing = registry::RegKey::open(HKEY_LOCAL_MACHINE, path); existing && existing->find_text(u"Driver"))
    return fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
  auto key = registry::RegKey::create(HKEY_LOCAL_MACHINE, path);
  if (!key || key->set_text(u"Driver", dll) != ERROR_SUCCESS) return fail(ERROR_ACCESS_DENIED);
  DWORD error = service::load_monitor(name);
  if (error == ERROR_SUCCESS || error == RPC_S_SERVER_UNAVAILABLE) return TRUE;  // loaded at the service's start
  if (auto monitors = registry::RegKey::open(HKEY_LOCAL_MACHINE, kMonitorsKey, KEY_ALL_ACCESS))
    monitors->remove_tree(name);
  return fail(error);
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
  return winplat::edge::call("AddMonitorW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    if (Level != 2) return fail(ERROR_INVALID_LEVEL);
    if (!pMonitors) return fail(ERROR_INVALID_PARAMETER);
    if (!caller_is_admin()) return fail(ERROR_ACCESS_DENIED);
    return add_monitor(*reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors));
  });
}
