/*
 * Takes one reading of the service through short-lived handles. A 0 from any failed step lies
 * outside the known states and so ends as the unknown string.
 */
#include "service_state.h"

#include <winsvc.h>

#include "common/scoped_handles.h"
#include "res/restart_res.h"

namespace {

constexpr WCHAR kServiceName[] = u"ZpsOuService";

}  // namespace

DWORD ReadServiceState() {
  ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return 0;
  ScopedServiceHandle service(OpenServiceW(manager.get(), kServiceName, SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  if (!service || !QueryServiceStatus(service.get(), &status)) return 0;
  return status.dwCurrentState;
}

UINT ServiceStateStringId(DWORD state) {
  // SERVICE_RUNNING is 4 and gives IDS_SERVICE_STOPPED + 3, so the seven string ids must stay
  // consecutive and in the order of the states.
  if (state >= SERVICE_STOPPED && state <= SERVICE_PAUSED) return IDS_SERVICE_STOPPED + state - SERVICE_STOPPED;
  return IDS_SERVICE_UNKNOWN;
}
