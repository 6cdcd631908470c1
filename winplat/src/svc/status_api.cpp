// QueryServiceStatus and QueryServiceStatusEx: the status the service last reported, as every process
// of the machine sees it.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "svc/database.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

DWORD read_status(SC_HANDLE h, SERVICE_STATUS_PROCESS& out) {
  auto object = service_of(h);
  if (!object) return ERROR_INVALID_HANDLE;
  if (!(object->access & SERVICE_QUERY_STATUS)) return ERROR_ACCESS_DENIED;
  DatabaseLock lock;
  auto s = find_service(object->name);
  if (!s) return ERROR_SERVICE_DOES_NOT_EXIST;
  save(*s);  // keeps what the look found (a service whose process died is stopped now)
  out = s->runtime.status;
  return ERROR_SUCCESS;
}

BOOL query(SC_HANDLE h, LPSERVICE_STATUS status) {
  if (!status) return kernel::fail(ERROR_INVALID_PARAMETER);
  SERVICE_STATUS_PROCESS s;
  if (DWORD e = read_status(h, s)) return kernel::fail(e);
  std::memcpy(status, &s, sizeof *status);
  return TRUE;
}

BOOL query_ex(SC_HANDLE h, SC_STATUS_TYPE level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (!service_of(h)) return kernel::fail(ERROR_INVALID_HANDLE);
  if (level != SC_STATUS_PROCESS_INFO) return kernel::fail(ERROR_INVALID_LEVEL);
  if (!needed) return kernel::fail(ERROR_INVALID_PARAMETER);
  *needed = sizeof(SERVICE_STATUS_PROCESS);
  if (size < sizeof(SERVICE_STATUS_PROCESS)) return kernel::fail(ERROR_INSUFFICIENT_BUFFER);
  if (!buffer) return kernel::fail(ERROR_INVALID_PARAMETER);
  SERVICE_STATUS_PROCESS s;
  if (DWORD e = read_status(h, s)) return kernel::fail(e);
  std::memcpy(buffer, &s, sizeof s);
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  return winplat::edge::call("QueryServiceStatus", FALSE,
                             [&] { return winplat::svc::query(hService, lpServiceStatus); });
}

WINBASEAPI BOOL WINAPI QueryServiceStatusEx(SC_HANDLE hService, SC_STATUS_TYPE InfoLevel, LPBYTE lpBuffer,
                                            DWORD cbBufSize, LPDWORD pcbBytesNeeded) {
  return winplat::edge::call("QueryServiceStatusEx", 
      FALSE, [&] { return winplat::svc::query_ex(hService, InfoLevel, lpBuffer, cbBufSize, pcbBytesNeeded); });
}
