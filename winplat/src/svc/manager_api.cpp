// OpenSCManagerW, OpenServiceW and CloseServiceHandle.
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "svc/access.h"
#include "svc/database.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

// Only this computer's manager is reachable: no name, or its own name with or without "\\".
bool is_local(LPCWSTR machine) {
  auto name = wview(machine);
  if (name.empty()) return true;
  if (name.substr(0, 2) == u"\\\\") name.remove_prefix(2);
  WCHAR own[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(own, &size) && equal_nocase(name, std::u16string_view(own, size));
}

SC_HANDLE open_manager(LPCWSTR machine, LPCWSTR database, DWORD desired) {
  if (!is_local(machine)) return SetLastError(RPC_S_SERVER_UNAVAILABLE), nullptr;
  if (database && !equal_nocase(wview(database), SERVICES_ACTIVE_DATABASEW))
    return SetLastError(ERROR_DATABASE_DOES_NOT_EXIST), nullptr;
  auto object = std::make_shared<ScObject>();
  object->manager = true;
  if (DWORD e = grant_manager_rights(desired, object->access)) return SetLastError(e), nullptr;
  SetLastError(ERROR_SUCCESS);
  return insert_handle(std::move(object));
}

SC_HANDLE open_service(SC_HANDLE manager, LPCWSTR name, DWORD desired) {
  if (!manager_of(manager)) return SetLastError(ERROR_INVALID_HANDLE), nullptr;
  if (!valid_name(name)) return SetLastError(ERROR_INVALID_NAME), nullptr;
  auto object = std::make_shared<ScObject>();
  if (DWORD e = grant_service_rights(desired, object->access)) return SetLastError(e), nullptr;
  DatabaseLock lock;
  auto service = find_service(wview(name));
  if (!service) return SetLastError(ERROR_SERVICE_DOES_NOT_EXIST), nullptr;
  object->name = service->config.name;
  object->key = service->key;
  add_holder(service->runtime);
  save(*service);
  SetLastError(ERROR_SUCCESS);
  return insert_handle(std::move(object));
}

BOOL close_handle(SC_HANDLE h) {
  auto object = take_handle(h);
  if (!object) return kernel::fail(ERROR_INVALID_HANDLE);
  if (object->manager) return TRUE;
  DatabaseLock lock;
  if (auto service = find_service(object->name)) {
    drop_holder(service->runtime);
    save(*service);
  }
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

namespace svc = winplat::svc;

WINBASEAPI SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess) {
  return winplat::edge::call("OpenSCManagerW", 
      nullptr, [&] { return svc::open_manager(lpMachineName, lpDatabaseName, dwDesiredAccess); });
}

WINBASEAPI SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess) {
  return winplat::edge::call("OpenServiceW", 
      nullptr, [&] { return svc::open_service(hSCManager, lpServiceName, dwDesiredAccess); });
}

WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject) {
  return winplat::edge::call("CloseServiceHandle", FALSE, [&] { return svc::close_handle(hSCObject); });
}
