// The runtime library's option service set-up on the machine's service manager: what an install
// leaves, where each failing step ends it, the privileges by OS generation, reinstalling over an
// existing service, removing what is already gone, and a service that never stops.
#include <gtest/gtest.h>
#include <objbase.h>
#include <winplat/clock_control.h>
#include <winplat/control.h>
#include <winplat/net_control.h>
#include <winsvc.h>

#include <optional>
#include <string>
#include <vector>

#include "broker_fixture.h"
#include "testkit/processes.h"
#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_sock.h"

extern "C" BOOL WINAPI CouSetupService(BOOL install);
extern "C" BOOL WINAPI InfSetupEntry(HWND, HINSTANCE, LPSTR, int);

namespace brokertest {
namespace {

constexpr WCHAR kService[] = u"ZpsOuService";
constexpr WCHAR kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
constexpr WCHAR kNullPipesKey[] = u"SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Parameters";
constexpr WCHAR kPrivileges[] =
    u"SeImpersonatePrivilege\0SeAssignPrimaryTokenPrivilege\0SeChangeNotifyPrivilege\0SeAuditPrivilege\0"
    u"SeSecurityPrivilege\0SeCreateGlobalPrivilege\0";

std::optional<std::u16string> RunValue() {
  WCHAR text[512] = {};
  DWORD bytes = sizeof(text);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, kService, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  return std::u16string(text);
}

bool PortOpen() {
  for (const auto& p : winplat::FirewallOpenPorts())
    if (p.port == 29107 && p.protocol == 6 && p.name == u"ZpsOuService Port") return true;
  return false;
}

bool PipeListed() {
  WCHAR list[2048] = {};
  DWORD bytes = sizeof(list) - 4;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kNullPipesKey, u"NullSessionPipes", RRF_RT_REG_MULTI_SZ, nullptr, list,
                   &bytes) != ERROR_SUCCESS)
    return false;
  for (const WCHAR* p = list; *p; p += lstrlenW(p) + 1)
    if (lstrcmpiW(p, u"ZpsOuServiceORBELLSPipe") == 0) return true;
  return false;
}

struct ServiceFacts {
  bool exists = false;
  DWORD state = 0;
  DWORD startType = 0;
  std::u16string binary;
  std::u16string display;
  std::u16string privileges;  // the double-terminated list as one string
  DWORD sidType = 0xFFFFFFFF;
};

std::u16string MultiString(LPCWSTR list) {
  std::u16string all;
  for (const WCHAR* p = list; p && *p; p += lstrlenW(p) + 1) all += std::u16string(p) + u'\0';
  return all;
}

void ReadConfig(SC_HANDLE service, ServiceFacts& f) {
  std::vector<BYTE> buffer(8192);
  DWORD needed = 0;
  if (QueryServiceConfigW(service, reinterpret_cast<LPQUERY_SERVICE_CONFIGW>(buffer.data()), 8192, &needed)) {
    auto* c = reinterpret_cast<LPQUERY_SERVICE_CONFIGW>(buffer.data());
    f.startType = c->dwStartType;
    f.binary = c->lpBinaryPathName ? c->lpBinaryPathName : u"";
    f.display = c->lpDisplayName ? c->lpDisplayName : u"";
  }
  if (QueryServiceConfig2W(service, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, buffer.data(), 8192, &needed))
    f.privileges = MultiString(reinterpret_cast<LPSERVICE_REQUIRED_PRIVILEGES_INFOW>(buffer.data())->pmszRequiredPrivileges);
  if (QueryServiceConfig2W(service, SERVICE_CONFIG_SERVICE_SID_INFO, buffer.data(), 8192, &needed))
    f.sidType = reinterpret_cast<LPSERVICE_SID_INFO>(buffer.data())->dwServiceSidType;
}

ServiceFacts Facts() {
  ServiceFacts f;
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_ALL_ACCESS);
  if (service) {
    f.exists = true;
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service, &status)) f.state = status.dwCurrentState;
    ReadConfig(service, f);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return f;
}

class ServiceSetup : public testkit::MachineTest {
 protected:
  void SetUp() override {
    testkit::MachineTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(CouInitLibrary());
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(CouGetModuleDir(folder, MAX_PATH));
    folder_ = folder;
    program_ = folder_ + u"ZPSOUSVR.EXE";
    managerStop_ = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  }
  void TearDown() override {
    SetEvent(managerStop_);  // the managers the installs started
    AwaitManagersEnded();
    CloseHandle(managerStop_);
    winplat::ClearFaults();
    CouSetupService(FALSE);
    CoUninitialize();
    testkit::MachineTest::TearDown();
  }
  void InstallProgram(const char* host) {
    ASSERT_FALSE(testkit::install_program(host, folder_.substr(0, folder_.size() - 1), u"ZPSOUSVR.EXE").empty());
  }
  // Every process of the service program but the service itself; the stop event stays open meanwhile,
  // so a manager that starts up only now still finds it set.
  void AwaitManagersEnded() {
    DWORD pids[1024];
    DWORD bytes = 0;
    if (!EnumProcesses(pids, sizeof(pids), &bytes)) return;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
      HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pids[i]);
      if (!p) continue;
      WCHAR image[MAX_PATH] = {};
      DWORD chars = MAX_PATH;
      bool manager = QueryFullProcessImageNameW(p, 0, image, &chars) && lstrcmpiW(image, program_.c_str()) == 0 &&
                     pids[i] != ServicePid();
      if (manager) {
        EXPECT_EQ(WaitForSingleObject(p, kProcessWaitMs), WAIT_OBJECT_0) << "a manager did not end";
      }
      CloseHandle(p);
    }
  }
  static DWORD ServicePid() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = OpenServiceW(manager, kService, SERVICE_QUERY_STATUS);
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (service) {
      QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), sizeof(status), &needed);
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return status.dwProcessId;
  }
  std::u16string ManagerLine() const { return u"\"" + program_ + u"\" -uimanage"; }

  std::u16string folder_;
  std::u16string program_;
  HANDLE managerStop_ = nullptr;
};

TEST_F(ServiceSetup, InstallLeavesARunningServiceAndRemoveTakesItAll) {
  InstallProgram(BROKER_PROGRAM);
  ASSERT_TRUE(CouSetupService(TRUE));
  ServiceFacts f = Facts();
  EXPECT_EQ(f.state, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(f.startType, static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(f.binary, u"\"" + program_ + u"\"");
  EXPECT_EQ(f.display, u"Orbell Series Driver Option UI Manager");
  EXPECT_EQ(f.privileges, std::u16string(kPrivileges, sizeof(kPrivileges) / 2 - 1));
  EXPECT_EQ(f.sidType, static_cast<DWORD>(SERVICE_SID_TYPE_UNRESTRICTED));
  EXPECT_TRUE(PortOpen());
  EXPECT_FALSE(PipeListed());
  EXPECT_EQ(RunValue(), ManagerLine());
  // The manager started for this user registers with the service's broker.
  for (DWORD waited = 0; waited < kProcessWaitMs && CouCallServerProcEx(2) != 1; waited += 20) Sleep(20);
  EXPECT_EQ(CouCallServerProcEx(2), 1u);

  ASSERT_TRUE(CouSetupService(FALSE));
  EXPECT_FALSE(Facts().exists);
  EXPECT_FALSE(PortOpen());
  EXPECT_FALSE(RunValue());
}

// The installer's contract with the program: run with "-install" and waited for, the service then runs
// within five checks 500 ms apart and its firewall rule exists; with "-remove" the service is gone.
TEST_F(ServiceSetup, TheProgramInstallsAndRemovesItselfBySwitch) {
  InstallProgram(BROKER_PROGRAM);
  EXPECT_EQ(testkit::start_process(u"\"" + program_ + u"\" -install").finish(kProcessWaitMs), 0u);
  bool running = false;
  for (int check = 0; check < 5 && !running; ++check) {
    running = Facts().state == SERVICE_RUNNING;
    if (!running) Sleep(500);
  }
  EXPECT_TRUE(running);
  EXPECT_TRUE(PortOpen());
  EXPECT_NE(testkit::start_process(u"\"" + program_ + u"\" -install").finish(kProcessWaitMs), 0u)
      << "a second install over the running service reports success";

  EXPECT_EQ(testkit::start_process(u"\"" + program_ + u"\" -remove").finish(kProcessWaitMs), 0u);
  EXPECT_FALSE(Facts().exists);
}

// Outside the service manager the program runs only what a switch names; anything else is a usage error.
TEST_F(ServiceSetup, UnknownOrMissingSwitchPrintsTheUsageAndFails) {
  InstallProgram(BROKER_PROGRAM);
  const std::u16string lines[] = {u"\"" + program_ + u"\"", u"\"" + program_ + u"\" -bogus",
                                  u"\"" + program_ + u"\" install"};
  for (const std::u16string& line : lines) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE err = CreateFileW(u"C:\\usage.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(err, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = err;
    testkit::StartOptions options;
    options.startup = &startup;
    options.inherit_handles = true;
    EXPECT_EQ(testkit::start_process(line, options).finish(kProcessWaitMs), 1u) << Narrow(line);
    char text[256] = {};
    DWORD got = 0;
    SetFilePointer(err, 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(ReadFile(err, text, sizeof(text) - 1, &got, nullptr));
    CloseHandle(err);
    EXPECT_EQ(std::string(text, got), "usage: ZPSOUSVR.exe [-install | -remove | -uimanage | -console]\n")
        << Narrow(line);
  }
  EXPECT_FALSE(Facts().exists);
}

TEST_F(ServiceSetup, AFailingStepEndsTheInstallThere) {
  InstallProgram(BROKER_PROGRAM);
  struct Case {
    const char* function;
    BOOL result;
    DWORD state;
    bool port;
    bool runValue;
  };
  const Case cases[] = {
      {"ChangeServiceConfig2W", FALSE, SERVICE_STOPPED, false, false},
      {"StartServiceW", TRUE, SERVICE_STOPPED, true, true},  // not started: no wait, go on
      {"CreateProcessW", FALSE, SERVICE_RUNNING, true, true},
  };
  for (const Case& c : cases) {
    winplat::FailNext(c.function, ERROR_ACCESS_DENIED);
    EXPECT_EQ(CouSetupService(TRUE), c.result) << c.function;
    winplat::ClearFaults();
    ServiceFacts f = Facts();
    EXPECT_TRUE(f.exists) << c.function;
    EXPECT_EQ(f.state, c.state) << c.function;
    EXPECT_EQ(PortOpen(), c.port) << c.function;
    EXPECT_EQ(RunValue().has_value(), c.runValue) << c.function;
    ASSERT_TRUE(CouSetupService(FALSE)) << c.function;
  }
}

TEST_F(ServiceSetup, PrivilegesAndSidTypeOnlyFromOsCode40) {
  InstallProgram(BROKER_PROGRAM);
  struct Case {
    const char* major;
    const char* minor;
    std::u16string privileges;
    DWORD sidType;
  };
  const Case cases[] = {
      {"5", "1", u"", SERVICE_SID_TYPE_NONE},  // OS code 20
      {"6", "0", std::u16string(kPrivileges, sizeof(kPrivileges) / 2 - 1), SERVICE_SID_TYPE_UNRESTRICTED},
  };
  for (const Case& c : cases) {
    winplat::SetMachineSetting("os", "MajorVersion", c.major);
    winplat::SetMachineSetting("os", "MinorVersion", c.minor);
    EXPECT_TRUE(CouSetupService(TRUE)) << c.major << "." << c.minor;
    ServiceFacts f = Facts();
    EXPECT_EQ(f.privileges, c.privileges) << c.major << "." << c.minor;
    EXPECT_EQ(f.sidType, c.sidType) << c.major << "." << c.minor;
    EXPECT_TRUE(PortOpen()) << c.major << "." << c.minor;
    ASSERT_TRUE(CouSetupService(FALSE));
  }
}

TEST_F(ServiceSetup, InstallOverAnExistingServiceFailsAndInfSetupEntryReinstalls) {
  InstallProgram(BROKER_PROGRAM);
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE old = CreateServiceW(manager, kService, u"Old", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                 SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, u"C:\\old\\old.exe", nullptr, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(old, nullptr);
  CloseServiceHandle(old);
  CloseServiceHandle(manager);

  EXPECT_FALSE(CouSetupService(TRUE));
  ServiceFacts f = Facts();
  EXPECT_EQ(f.binary, u"C:\\old\\old.exe");
  EXPECT_FALSE(PortOpen());
  EXPECT_FALSE(RunValue());

  EXPECT_TRUE(InfSetupEntry(nullptr, nullptr, nullptr, 0));
  f = Facts();
  EXPECT_EQ(f.binary, u"\"" + program_ + u"\"");
  EXPECT_EQ(f.state, static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(RunValue(), ManagerLine());
}

TEST_F(ServiceSetup, RemoveWithoutServiceStillClearsWhatAnInstallLeft) {
  HKEY run = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_WRITE, nullptr, &run, nullptr), 0);
  std::u16string line = ManagerLine();
  RegSetValueExW(run, kService, 0, REG_SZ, reinterpret_cast<const BYTE*>(line.c_str()),
                 static_cast<DWORD>((line.size() + 1) * 2));
  RegCloseKey(run);
  ASSERT_TRUE(CouSetupFirewallPortOpen(29107, u"ZpsOuService Port"));
  HKEY lanman = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kNullPipesKey, 0, nullptr, 0, KEY_WRITE, nullptr, &lanman, nullptr), 0);
  RegSetValueExW(lanman, u"NullSessionPipes", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(u"\0"), 4);
  RegCloseKey(lanman);
  ASSERT_TRUE(CouSetupNullPipe(u"ZpsOuServiceORBELLSPipe"));
  ASSERT_TRUE(PipeListed());

  CouSetLastError(4242);
  EXPECT_TRUE(CouSetupService(FALSE));
  EXPECT_EQ(RtouGetLastError(), 4242u);  // neither direction sets the library's last error
  EXPECT_FALSE(RunValue());
  EXPECT_FALSE(PortOpen());
  EXPECT_FALSE(PipeListed());
  EXPECT_TRUE(CouSetupService(FALSE));
}

// Only a service that does not exist counts as removed; one the caller may not open is a failure.
TEST_F(ServiceSetup, RemoveRefusedAccessFails) {
  InstallProgram(BROKER_PROGRAM);
  winplat::FailNext("OpenServiceW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CouSetupService(FALSE)) << "no service, but access denied";
  winplat::ClearFaults();
  ASSERT_TRUE(CouSetupService(TRUE));
  winplat::FailNext("OpenServiceW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CouSetupService(FALSE));
  winplat::ClearFaults();
  EXPECT_TRUE(Facts().exists);
  EXPECT_TRUE(RunValue().has_value()) << "a refused removal took the manager's entry";
}

TEST_F(ServiceSetup, AServiceThatNeverStopsIsMarkedForDeletionAndReported) {
  InstallProgram(STUBBORN_SERVICE);
  ASSERT_TRUE(CouSetupService(TRUE));  // the "manager" it starts is the same program: it ends at once
  EXPECT_EQ(Facts().state, static_cast<DWORD>(SERVICE_RUNNING));
  winplat::SetTimeScale(50);  // the removal's 10 s stop limit and 51 pauses pass quickly
  EXPECT_FALSE(CouSetupService(FALSE));
  winplat::SetTimeScale(1);
  EXPECT_FALSE(RunValue());
  EXPECT_FALSE(PortOpen());
  HANDLE end = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.StubbornEnd");
  SetEvent(end);
  bool gone = false;
  for (DWORD waited = 0; waited < kProcessWaitMs && !gone; waited += 20) {
    gone = !Facts().exists;
    if (!gone) Sleep(20);
  }
  EXPECT_TRUE(gone) << "the marked service stays after its program stopped";
  CloseHandle(end);
}

}  // namespace
}  // namespace brokertest
