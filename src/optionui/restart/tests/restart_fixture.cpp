/*
 * Prepares the machine for a test and runs the broker, managers and tool on it as separate
 * processes, steered by named events. The broker is started from the System32 manager path, so
 * StartBroker has to come before InstallSystemManager changes that file. Managers are recognised
 * by their window title, which is how the waits here learn that one has come up or gone. TearDown
 * ends the managers first and the broker after them.
 */
#include "restart_fixture.h"

#include <winplat/clock_control.h>
#include <winplat/control.h>
#include <winsvc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "testkit/services.h"

namespace restarttest {
namespace {

constexpr WCHAR kSystemManager[] = u"C:\\Windows\\system32\\ZPSOUSVR.EXE";
constexpr WCHAR kManagerTitle[] = u"ORBELLSManageWindow";
constexpr DWORD kPollMs = 20;

constexpr WCHAR kServiceName[] = u"ZpsOuService";

void StopAndDeleteService() { testkit::stop_and_delete_service(kServiceName, kProcessWaitMs); }

const char* StandInMode(Manager m) {
  switch (m) {
    case Manager::kIgnoreStop:
      return "ignore-stop";
    case Manager::kNeverRegister:
      return "never-register";
    case Manager::kHangProbe:
      return "hang-probe";
    default:
      return nullptr;
  }
}

// Returns TRUE on a match as well, so that the enumeration goes on and finds further managers. A
// process with two such windows would be listed twice.
BOOL CALLBACK CollectManager(HWND hwnd, LPARAM param) {
  WCHAR title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  if (std::u16string(title) != kManagerTitle) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  reinterpret_cast<std::vector<DWORD>*>(param)->push_back(pid);
  return TRUE;
}

}  // namespace

void RestartTest::SetUp() {
  testkit::MachineTest::SetUp();
  winplat::SetTimeScale(1);  // this process waits in host time
  // Manual reset: once TearDown sets it, it stays set however many processes wait on it.
  quit_ = CreateEventW(nullptr, TRUE, FALSE, u"Global\\RestartTest.Quit");
  // The broker lets only its own program hold the managers' name, so it runs as System32's manager
  // program. That file is a link to the build's broker: a test can put a stand-in in its place while the
  // broker keeps running from the build's file.
  std::filesystem::create_directories(host(kSystem32));
  std::filesystem::create_symlink(BROKER_PROGRAM, host(kSystemManager));
  ASSERT_FALSE(testkit::install_program(RESTART_TOOL, kSystem32, u"ZPSOuRestart64A.exe").empty());
  ASSERT_FALSE(testkit::install_program(RUNTIME_LIBRARY, kSystem32, u"ZPSOUSUP64A.dll").empty());
}

// Call it before starting the programs it should affect. At a scale of 10 the tool's 20 s limit
// passes in about 2 s of host time.
void RestartTest::FastClock() { winplat::SetMachineSetting("machine", "TimeScale", std::to_string(kTimeScale)); }

void RestartTest::StartBroker(HANDLE token) {
  // Created before the broker starts, and with manual reset, so a signal given before the wait
  // begins is not lost.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleReady");
  testkit::StartOptions options;
  options.token = token;
  console_ = testkit::start_process(u"\"" + std::u16string(kSystemManager) + u"\" -console", options);
  ASSERT_TRUE(console_) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(ready, kProcessWaitMs), WAIT_OBJECT_0) << "the broker did not listen";
  CloseHandle(ready);
}

void RestartTest::StartBrokerService() {
  testkit::create_and_start_service(kServiceName, u"Orbell Series Driver Option UI Manager",
                                    u"\"" + std::u16string(kSystemManager) + u"\"", kProcessWaitMs, &service_);
}

// The open handle keeps the named event in existence while no manager runs. Without the event the
// tool ends with 14001, its failure to open it.
void RestartTest::CreateStopEvent() {
  stop_ = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  ASSERT_NE(stop_, nullptr);
}

void RestartTest::TearDown() {
  SetEvent(quit_);
  // Opened by name because a manager may have created the event while stop_ is null. The handle is
  // kept through the wait below, so the event stays set until the managers have gone.
  HANDLE stop = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  if (stop) SetEvent(stop);
  for (DWORD waited = 0; waited < kProcessWaitMs && !ManagerPids().empty(); waited += kPollMs) Sleep(kPollMs);
  EXPECT_TRUE(ManagerPids().empty()) << "a manager did not end";
  if (stop) CloseHandle(stop);
  if (service_) StopAndDeleteService();
  if (console_) {
    // Opens the event if it exists and creates it otherwise, so it does not matter which side
    // comes first. It is closed only after the broker has ended, or the signal could vanish with
    // it.
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleStop");
    SetEvent(end);
    EXPECT_EQ(console_.finish(kProcessWaitMs), 0u);
    CloseHandle(end);
  }
  if (stop_) CloseHandle(stop_);
  CloseHandle(quit_);
  testkit::MachineTest::TearDown();
}

// The running broker keeps its image; the file in its place is what the tool starts next.
void RestartTest::InstallSystemManager(Manager manager) {
  // SetUp has already put the link to the real program there.
  if (manager == Manager::kReal) return;
  // Removes the link itself, not the build's broker that it points to.
  std::filesystem::remove(host(kSystemManager));
  const char* mode = StandInMode(manager);
  if (!mode) return;
  winplat::SetMachineSetting("restart_test", "Manager", mode);
  ASSERT_FALSE(testkit::install_program(STAND_IN_MANAGER, kSystem32, u"ZPSOUSVR.EXE").empty());
}

// Not to be called with kNone, for which there is no mode to set. With kReal it starts whatever
// file is at the System32 path, so that must still be the real one.
void RestartTest::StartManagerBefore(Manager manager, HANDLE token) {
  std::u16string program;
  if (manager == Manager::kReal) {
    program = kSystemManager;
  } else {
    winplat::SetMachineSetting("restart_test", "Manager", StandInMode(manager));
    // A folder of its own leaves the System32 program, which the tool starts next, as it was.
    program = testkit::install_program(STAND_IN_MANAGER, kStandInFolder, u"ZPSOUSVR.exe");
  }
  testkit::StartOptions options;
  options.token = token;
  before_ = testkit::start_process(u"\"" + program + u"\" -uimanage", options);
  ASSERT_TRUE(before_) << GetLastError();
  // Returns only when a manager window exists, so the tool cannot start too early to find it.
  ASSERT_TRUE(AwaitManagerWindow());
}

std::vector<DWORD> RestartTest::ManagerPids() const {
  std::vector<DWORD> pids;
  EnumWindows(CollectManager, reinterpret_cast<LPARAM>(&pids));
  return pids;
}

// With the default 0 any manager will do. Given the pid of the manager before, say 100, a list of
// 100 alone keeps it waiting, while 100 and 200 end the wait, which proves a new process.
bool RestartTest::AwaitManagerWindow(DWORD notPid) const {
  for (DWORD waited = 0; waited < kProcessWaitMs; waited += kPollMs) {
    auto pids = ManagerPids();
    if (std::any_of(pids.begin(), pids.end(), [&](DWORD p) { return p != notPid; })) return true;
    Sleep(kPollMs);
  }
  return false;
}

DWORD RestartTest::RunQuiet(const std::u16string& tool, HANDLE token, DWORD* tookMs) {
  testkit::StartOptions options;
  // Points into the caller's string, which outlives the start. The program is named here because
  // the command line holds only the argument.
  options.application = tool.c_str();
  options.token = token;
  // Measured on this process's clock, so the result is host time even when the tool's clock runs
  // fast.
  auto start = std::chrono::steady_clock::now();
  testkit::Process p = testkit::start_process(u" /LM", options);
  EXPECT_TRUE(p) << GetLastError();
  DWORD code = p.finish(kProcessWaitMs);
  if (tookMs)
    *tookMs = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  return code;
}

}  // namespace restarttest
