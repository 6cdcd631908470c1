// CreateServiceW and DeleteService.
#include <windows.h>

#include <algorithm>

#include "base/api_edge.h"
#include "base/multi_sz.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "svc/access.h"
#include "svc/database.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

struct CreateArgs {
  SC_HANDLE manager;
  LPCWSTR name, display_name;
  DWORD desired, type, start, error_control;
  LPCWSTR binary_path, dependencies, account;
};

bool valid_type(DWORD type, LPCWSTR account) {
  DWORD base = type & ~SERVICE_INTERACTIVE_PROCESS;
  bool win32 = base == SERVICE_WIN32_OWN_PROCESS || base == SERVICE_WIN32_SHARE_PROCESS;
  bool driver = type == SERVICE_KERNEL_DRIVER || type == SERVICE_FILE_SYSTEM_DRIVER;
  // Only a service in the system account may interact with the desktop.
  bool system =
      !account || equal_nocase(wview(account), u"LocalSystem") || equal_nocase(wview(account), u".\\LocalSystem");
  return win32 ? (type == base || system) : driver;
}

DWORD check(const CreateArgs& a) {
  if (!valid_name(a.name)) return ERROR_INVALID_NAME;
  if (!valid_type(a.type, a.account) || a.start > SERVICE_DISABLED || a.error_control > SERVICE_ERROR_CRITICAL)
    return ERROR_INVALID_PARAMETER;
  bool driver = !(a.type & SERVICE_WIN32);
  if (!driver && a.start < SERVICE_AUTO_START) return ERROR_INVALID_PARAMETER;  // boot and system start: drivers
  if (wview(a.binary_path).empty()) return ERROR_INVALID_PARAMETER;
  if (a.display_name && wview(a.display_name).size() > 256) return ERROR_INVALID_NAME;
  return ERROR_SUCCESS;
}

// Names and display names are one namespace: neither may repeat another service's name or display name.
bool name_taken(std::u16string_view name, std::u16string_view display) {
  auto services = all_services();
  return std::any_of(services.begin(), services.end(), [&](const Service& s) {
    return equal_nocase(s.config.name, display) || equal_nocase(s.config.display_name, display) ||
           equal_nocase(s.config.display_name, name);
  });
}

Config config_of(const CreateArgs& a) {
  Config c;
  c.name = std::u16string(wview(a.name));
  c.display_name = a.display_name && *a.display_name ? std::u16string(wview(a.display_name)) : c.name;
  c.type = a.type;
  c.start = a.start;
  c.error_control = a.error_control;
  c.image_path = std::u16string(wview(a.binary_path));
  c.object_name = a.account ? std::u16string(wview(a.account)) : u"LocalSystem";
  for (auto& d : split_multi_sz(a.dependencies))
    if (d[0] != SC_GROUP_IDENTIFIERW) c.dependencies.push_back(d);
  return c;
}

SC_HANDLE create_service(const CreateArgs& a) {
  auto manager = manager_of(a.manager);
  if (!manager) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
  if (!(manager->access & SC_MANAGER_CREATE_SERVICE)) return SetLastError(ERROR_ACCESS_DENIED), nullptr;
  if (DWORD e = check(a)) return SetLastError(e), nullptr;
  auto object = std::make_shared<ScObject>();
  if (DWORD e = grant_service_rights(a.desired, object->access)) return SetLastError(e), nullptr;
  Config c = config_of(a);
  DatabaseLock lock;
  if (auto existing = find_service(c.name))
    return SetLastError(existing->config.marked_for_delete ? ERROR_SERVICE_MARKED_FOR_DELETE : ERROR_SERVICE_EXISTS),
           nullptr;
  if (name_taken(c.name, c.display_name)) return SetLastError(ERROR_DUPLICATE_SERVICE_NAME), nullptr;
  if (LSTATUS s = write_config(c)) return SetLastError(static_cast<DWORD>(s)), nullptr;
  Service s{c, name_key(c.name), {}};
  set_stopped(s.runtime, NO_ERROR);
  s.runtime.status.dwServiceType = c.type;
  add_holder(s.runtime);
  save(s);
  object->name = c.name;
  object->key = s.key;
  SetLastError(ERROR_SUCCESS);
  return insert_handle(std::move(object));
}

BOOL delete_service(SC_HANDLE h) {
  auto object = service_of(h);
  if (!object) return kernel::fail(ERROR_INVALID_HANDLE);
  if (!(object->access & DELETE)) return kernel::fail(ERROR_ACCESS_DENIED);
  DatabaseLock lock;
  auto service = find_service(object->name);
  if (!service) return kernel::fail(ERROR_SERVICE_DOES_NOT_EXIST);
  if (service->config.marked_for_delete) return kernel::fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  if (LSTATUS s = set_dword(service->config.name, u"DeleteFlag", 1)) return kernel::fail(static_cast<DWORD>(s));
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

namespace svc = winplat::svc;

WINBASEAPI SC_HANDLE WINAPI CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                                           DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                                           DWORD dwErrorControl, LPCWSTR lpBinaryPathName, LPCWSTR, LPDWORD,
                                           LPCWSTR lpDependencies, LPCWSTR lpServiceStartName, LPCWSTR) {
  return winplat::edge::call("CreateServiceW", nullptr, [&] {
    return svc::create_service({hSCManager, lpServiceName, lpDisplayName, dwDesiredAccess, dwServiceType, dwStartType,
                                dwErrorControl, lpBinaryPathName, lpDependencies, lpServiceStartName});
  });
}

WINBASEAPI BOOL WINAPI DeleteService(SC_HANDLE hService) {
  return winplat::edge::call("DeleteService", FALSE, [&] { return svc::delete_service(hService); });
}
