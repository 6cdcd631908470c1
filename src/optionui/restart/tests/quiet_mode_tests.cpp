// The tool without window (" /LM", as the language monitor starts it) across real processes: the real
// broker and manager, stand-ins that misbehave, and the exit code the caller reads.
#include <gtest/gtest.h>
#include <winplat/control.h>
#include <winplat/process_control.h>

#include <algorithm>
#include <filesystem>

#include "restart_fixture.h"

namespace restarttest {
namespace {

struct Scenario {
  const char* name;
  Manager systemManager;  // System32\ZPSOUSVR.EXE
  Manager before;         // running when the tool starts
  bool stopEvent;         // held by this process as the service would hold it
  bool runtime;           // ZPSOUSUP64A.dll beside the tool
  const char* processor;
  DWORD exitCode;
  bool managerAfter;
  bool fastClock;  // the programs' clocks run fast: the run waits long (never for a manager to come up)
  DWORD exitCodeLast = 0;  // 0, or the highest code of a range: the step in progress when the tool gives up
};

// 14000 + the failing step: 1 open the stop event, 4 manager still there after four looks, 8 start the
// manager, 9 load the runtime (after all ten checks), 15 send the probe (opening a session only reaches
// the broker, which refuses a name nobody registered when the probe comes; a probe nobody answers is
// still under way when the tool gives up, or the check is between its steps 9 and 16 when the clock runs
// out under load).
const Scenario kScenarios[] = {
    {"NoManagerRunning", Manager::kReal, Manager::kNone, true, true, "ARM64", 0, true, false},
    {"RunningManagerIsReplaced", Manager::kReal, Manager::kReal, true, true, "ARM64", 0, true, false},
    {"ManagerHeldTheOnlyOtherHandle", Manager::kReal, Manager::kReal, false, true, "ARM64", 0, true, false},
    {"ManagerIgnoresTheEvent", Manager::kReal, Manager::kIgnoreStop, true, true, "ARM64", 14004, true, true},
    {"NoStopEvent", Manager::kReal, Manager::kNone, false, true, "ARM64", 14001, false, false},
    {"ManagerProgramMissing", Manager::kNone, Manager::kNone, true, true, "ARM64", 14008, false, false},
    {"RuntimeMissing", Manager::kReal, Manager::kNone, true, false, "ARM64", 14009, true, true},
    {"ManagerNeverRegisters", Manager::kNeverRegister, Manager::kNone, true, true, "ARM64", 14015, true, true},
    {"ManagerHangsOnTheProbe", Manager::kHangProbe, Manager::kNone, true, true, "ARM64", 14009, true, true, 14016},
    {"NotArm64", Manager::kReal, Manager::kReal, true, true, "AMD64", 0, true, false},
};

class QuietMode : public RestartTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(QuietMode, ExitCode) {
  const Scenario& s = GetParam();
  if (s.fastClock) FastClock();
  winplat::SetMachineSetting("os", "Processor", s.processor);
  StartBroker();
  if (s.stopEvent) CreateStopEvent();
  InstallSystemManager(s.systemManager);
  if (!s.runtime) std::filesystem::remove(host(kRuntime));
  DWORD beforePid = 0;
  if (s.before != Manager::kNone) {
    StartManagerBefore(s.before);
    beforePid = before_.pid();
  }
  DWORD took = 0;
  DWORD exitCode = RunQuiet(kTool, nullptr, &took);
  if (s.exitCodeLast) {
    EXPECT_GE(exitCode, s.exitCode);
    EXPECT_LE(exitCode, s.exitCodeLast);
  } else {
    EXPECT_EQ(exitCode, s.exitCode);
  }
  // The tool gives up on an unfinished run after 20 s of its clock.
  EXPECT_LT(took, 2 * 20000u / (s.fastClock ? kTimeScale : 1) + 5000u);
  std::vector<DWORD> after = ManagerPids();
  EXPECT_EQ(!after.empty(), s.managerAfter) << after.size();
  const bool keeps = s.before == Manager::kIgnoreStop || std::string(s.processor) != "ARM64";
  if (beforePid) {
    EXPECT_EQ(before_.finish(keeps ? 0 : kProcessWaitMs) == STILL_ACTIVE, keeps) << "the manager before";
    EXPECT_EQ(std::count(after.begin(), after.end(), beforePid), keeps ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, QuietMode, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

using QuietModeTrust = RestartTest;

// With the runtime in System32 only, a tool elsewhere does not take it from the search path.
TEST_F(QuietModeTrust, RuntimeIsLoadedOnlyFromTheToolsFolder) {
  FastClock();
  StartBroker();
  CreateStopEvent();
  std::u16string tool = testkit::install_program(RESTART_TOOL, u"C:\\Tools", u"ZPSOuRestart64A.exe");
  ASSERT_FALSE(tool.empty());
  EXPECT_EQ(RunQuiet(tool), 14009u);
}

// The managers' event grants every signed-in user waiting, setting and resetting, and no more: a
// standard user's tool (Alice's, at the console) stops her manager and starts it again with those rights.
TEST_F(QuietModeTrust, StandardUserStopsTheManagerThroughItsEvent) {
  winplat::SetMachineSetting("users", "Alice", "user");
  winplat::SetMachineSetting("sessions", "1", "Console,Active,Alice");
  HANDLE system = winplat::CreateSessionToken("SYSTEM", 0);
  ASSERT_NE(system, nullptr);
  StartBroker(system);  // reaches Alice's manager as the service does
  CloseHandle(system);
  HANDLE token = winplat::CreateSessionToken("Alice", 1);
  ASSERT_NE(token, nullptr);
  StartManagerBefore(Manager::kReal, token);  // creates the event with its descriptor
  HANDLE all = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"Global\\ZpsOuServiceStopEvent");
  EXPECT_NE(all, nullptr) << "an administrator has all rights";
  if (all) CloseHandle(all);
  EXPECT_EQ(RunQuiet(kTool, token), 0u);
  CloseHandle(token);
  EXPECT_NE(before_.finish(kProcessWaitMs), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(AwaitManagerWindow(before_.pid()));
}

}  // namespace
}  // namespace restarttest
