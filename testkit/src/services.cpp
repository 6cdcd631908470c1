/*
 * Creates, starts, stops and deletes Windows services for tests through the service control
 * manager. Both the start and the stop only request the change, so each then polls the service
 * with await_service_state until it reaches the wanted state or time runs out.
 */
#include "testkit/services.h"

#include <gtest/gtest.h>

namespace testkit {
namespace {

constexpr DWORD kPollMs = 20;

}  // namespace

bool await_service_state(SC_HANDLE service, DWORD state, DWORD ms) {
  // Only the sleeps are counted, not the queries. With `ms` 50 the state is read at 0, 20 and 40;
  // with 0 it is not read at all.
  for (DWORD waited = 0; waited < ms; waited += kPollMs) {
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service, &status) && status.dwCurrentState == state) return true;
    Sleep(kPollMs);
  }
  return false;
}

void stop_and_delete_service(const WCHAR* name, DWORD ms) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_ALL_ACCESS) : nullptr;
  // A service that does not exist is passed over without a failure, so this can also clear up
  // before a test.
  if (service) {
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    EXPECT_TRUE(await_service_state(service, SERVICE_STOPPED, ms)) << "the service did not stop";
    DeleteService(service);
    CloseServiceHandle(service);
  }
  if (manager) CloseServiceHandle(manager);
}

void create_and_start_service(const WCHAR* name, const WCHAR* display, const std::u16string& command, DWORD ms,
                              bool* created) {
  *created = false;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service =
      CreateServiceW(manager, name, display, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                     SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  // ASSERT_NE returns from the function on failure, so the manager's handle has to be closed
  // before it.
  if (!service) CloseServiceHandle(manager);
  ASSERT_NE(service, nullptr) << GetLastError();
  *created = true;
  EXPECT_TRUE(StartServiceW(service, 0, nullptr)) << GetLastError();
  EXPECT_TRUE(await_service_state(service, SERVICE_RUNNING, ms)) << "the service did not report running";
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

}  // namespace testkit
