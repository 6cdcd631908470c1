// Services as real programs: the manager starts the probe as its own process, other processes see its
// status, controls reach its handler, and a program that ends without a report leaves it stopped.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <algorithm>

#include "svc_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

namespace svctest {
namespace {

using testkit::u16;

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Another process of the machine reads the service's status: 0 when it is running under pid args[1].
TESTKIT_CHILD(status_from_another_process) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, u16(args[0]).c_str(), SERVICE_QUERY_STATUS) : nullptr;
  if (!service) return 10;
  SERVICE_STATUS_PROCESS s{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), sizeof s, &needed))
    return 11;
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  if (s.dwCurrentState != SERVICE_RUNNING) return 20 + static_cast<int>(s.dwCurrentState);
  return s.dwProcessId == std::stoul(args[1]) && s.dwControlsAccepted == SERVICE_ACCEPT_STOP ? 0 : 30;
}

TEST_F(ServiceTest, StartRunsTheProgramAsASystemServiceUntilStopped) {
  SC_HANDLE service = create(u"Echo");
  ASSERT_NE(service, nullptr);
  DWORD pid = start_running(service, u"Echo", {u"one", u"two words"});
  ASSERT_NE(pid, 0u);
  auto lines = report(u"Echo");
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min<size_t>(3, lines.size())),
            (std::vector<std::string>{"arg=Echo", "arg=one", "arg=two words"}));  // argv[0]: the service name
  EXPECT_TRUE(has_line(lines, "user=SYSTEM"));
  EXPECT_TRUE(has_line(lines, "session=0"));
  EXPECT_EQ(testkit::run_child("status_from_another_process", {"Echo", std::to_string(pid)}), 0);
  ASSERT_NE(create(u"Idle"), nullptr);
  alignas(8) BYTE listed[512];
  DWORD needed = 0, returned = 0;
  ASSERT_TRUE(EnumServicesStatusW(manager_, SERVICE_WIN32, SERVICE_ACTIVE,
                                  reinterpret_cast<LPENUM_SERVICE_STATUSW>(listed), sizeof listed, &needed, &returned,
                                  nullptr));
  ASSERT_EQ(returned, 1u);  // the running one only
  auto* entry = reinterpret_cast<ENUM_SERVICE_STATUSW*>(listed);
  EXPECT_EQ(std::u16string(entry->lpServiceName), u"Echo");
  EXPECT_EQ(entry->ServiceStatus.dwCurrentState, SERVICE_RUNNING);

  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
  SERVICE_STATUS s{};
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_INTERROGATE, &s)) << GetLastError();
  EXPECT_EQ(s.dwCurrentState, SERVICE_RUNNING);
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_PAUSE, &s));  // not accepted
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SERVICE_CONTROL));
  EXPECT_EQ(s.dwCurrentState, SERVICE_RUNNING);

  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &s)) << GetLastError();
  EXPECT_TRUE(s.dwCurrentState == SERVICE_STOP_PENDING || s.dwCurrentState == SERVICE_STOPPED) << s.dwCurrentState;
  ASSERT_TRUE(wait_exit(pid));
  auto after = status_of(service);
  EXPECT_EQ(after.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(after.dwWin32ExitCode, static_cast<DWORD>(NO_ERROR));
  EXPECT_EQ(after.dwProcessId, 0u);
  lines = report(u"Echo");
  EXPECT_TRUE(has_line(lines, "control=4"));
  EXPECT_TRUE(has_line(lines, "control=1"));
  EXPECT_FALSE(has_line(lines, "control=2"));  // refused by the manager, never sent

  EXPECT_NE(start_running(service, u"Echo"), 0u);  // and it starts again
}

TEST_F(ServiceTest, DeleteWhileRunningCompletesAfterTheStop) {
  SC_HANDLE service = create(u"Echo");
  ASSERT_NE(service, nullptr);
  DWORD pid = start_running(service, u"Echo");
  ASSERT_NE(pid, 0u);
  ASSERT_TRUE(DeleteService(service)) << GetLastError();
  EXPECT_FALSE(DeleteService(service));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  SC_HANDLE other = OpenServiceW(manager_, u"Echo", SERVICE_ALL_ACCESS);
  ASSERT_NE(other, nullptr);  // a marked service still opens
  EXPECT_EQ(status_of(other).dwCurrentState, SERVICE_RUNNING);
  SERVICE_STATUS s{};
  ASSERT_TRUE(ControlService(other, SERVICE_CONTROL_STOP, &s)) << GetLastError();
  ASSERT_TRUE(CloseServiceHandle(other));
  ASSERT_TRUE(wait_exit(pid));
  EXPECT_EQ(status_of(service).dwCurrentState, SERVICE_STOPPED);  // held by `service` still
  ASSERT_TRUE(CloseServiceHandle(service));
  EXPECT_EQ(OpenServiceW(manager_, u"Echo", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

TEST_F(ServiceTest, AServiceThatIgnoresStopKeepsRunningAndItsDeathStopsIt) {
  SC_HANDLE service = create(u"Stubborn", u"ignore-stop");
  ASSERT_NE(service, nullptr);
  DWORD pid = start_running(service, u"Stubborn");
  ASSERT_NE(pid, 0u);
  SERVICE_STATUS s{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &s)) << GetLastError();
  EXPECT_EQ(s.dwCurrentState, SERVICE_RUNNING);
  EXPECT_EQ(status_of(service).dwCurrentState, SERVICE_RUNNING);

  ControlService(service, 200, &s);  // the program ends inside its handler, without a report
  ASSERT_TRUE(wait_exit(pid));
  auto after = status_of(service);
  EXPECT_EQ(after.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(after.dwWin32ExitCode, static_cast<DWORD>(ERROR_PROCESS_ABORTED));
  EXPECT_EQ(after.dwProcessId, 0u);
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &s));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
}

TEST_F(ServiceTest, APlainHandlerGetsTheStopControl) {
  SC_HANDLE service = create(u"Plain", u"plain");
  ASSERT_NE(service, nullptr);
  DWORD pid = start_running(service, u"Plain");
  ASSERT_NE(pid, 0u);
  SERVICE_STATUS s{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &s)) << GetLastError();
  ASSERT_TRUE(wait_exit(pid));
  EXPECT_EQ(status_of(service).dwCurrentState, SERVICE_STOPPED);
  EXPECT_TRUE(has_line(report(u"Plain"), "control=1"));
}

TEST_F(ServiceTest, AHandlerThatNeverReturnsTimesTheControlsOut) {
  winplat::SetMachineSetting("services", "ControlTimeout", "300");
  SC_HANDLE service = create(u"Stuck");
  ASSERT_NE(service, nullptr);
  ASSERT_NE(start_running(service, u"Stuck"), 0u);
  SERVICE_STATUS s{};
  EXPECT_FALSE(ControlService(service, 201, &s));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_REQUEST_TIMEOUT));
  // Its dispatcher is still inside that handler: the next control cannot be answered either.
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_INTERROGATE, &s));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_REQUEST_TIMEOUT));
  EXPECT_EQ(status_of(service).dwCurrentState, SERVICE_RUNNING);
}

TEST_F(ServiceTest, AStartingServiceTakesNoControls) {
  SC_HANDLE service = create(u"Slow", u"start-pending");
  ASSERT_NE(service, nullptr);
  ASSERT_NE(start_running(service, u"Slow"), 0u);
  auto now = status_of(service);
  EXPECT_EQ(now.dwCurrentState, SERVICE_START_PENDING);
  EXPECT_EQ(now.dwCheckPoint, 1u);  // as the service reported them
  EXPECT_EQ(now.dwWaitHint, 5000u);
  for (DWORD control : {SERVICE_CONTROL_STOP, SERVICE_CONTROL_INTERROGATE}) {
    SERVICE_STATUS s{};
    EXPECT_FALSE(ControlService(service, control, &s));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL)) << control;
    EXPECT_EQ(s.dwCurrentState, SERVICE_START_PENDING);
  }
  EXPECT_TRUE(report(u"Slow").size() > 0 && !has_line(report(u"Slow"), "control=1"));
}

TEST_F(ServiceTest, TheProgramRunsUnderTheServicesAccount) {
  SC_HANDLE service =
      CreateServiceW(manager_, u"Local", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                     SERVICE_ERROR_NORMAL, (u"\"" + std::u16string(kProbe) + u"\" normal").c_str(), nullptr, nullptr,
                     nullptr, u"NT AUTHORITY\\LocalService", nullptr);
  ASSERT_NE(service, nullptr) << GetLastError();
  DWORD pid = start_running(service, u"Local");
  ASSERT_NE(pid, 0u);
  EXPECT_TRUE(has_line(report(u"Local"), "user=LOCAL SERVICE"));
  EXPECT_TRUE(has_line(report(u"Local"), "session=0"));
  SERVICE_STATUS s{};
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &s));
  EXPECT_TRUE(wait_exit(pid));
  CloseServiceHandle(service);
}

TEST_F(ServiceTest, StartFailsForProgramsThatNeverReachTheirDispatcher) {
  struct Case {
    const char16_t* mode;
    const char* start_timeout;  // ms; the program that ends is noticed long before
    DWORD error;
  } cases[] = {{u"no-dispatcher", "300", ERROR_SERVICE_REQUEST_TIMEOUT}, {u"exit", "60000", ERROR_PROCESS_ABORTED}};
  for (const auto& c : cases) {
    winplat::SetMachineSetting("services", "StartTimeout", c.start_timeout);
    std::u16string name = u"Bad-" + std::u16string(c.mode);
    SC_HANDLE service = create(name, c.mode);
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(StartServiceW(service, 0, nullptr));
    EXPECT_EQ(GetLastError(), c.error) << testkit::u8(c.mode);
    auto after = status_of(service);
    EXPECT_EQ(after.dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(after.dwProcessId, 0u);
  }
  SC_HANDLE missing =
      CreateServiceW(manager_, u"Missing", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                     SERVICE_ERROR_NORMAL, u"C:\\svc\\missing.exe", nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(StartServiceW(missing, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(status_of(missing).dwCurrentState, SERVICE_STOPPED);
  CloseServiceHandle(missing);
}

}  // namespace
}  // namespace svctest
