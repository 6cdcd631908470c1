// Getting a job's status monitor across real processes: the broker, the user's manager, the status
// monitor it starts and the restart tool, each present, missing or misbehaving; what the job is left
// with (its session, SessionError, its message) and whether the restart tool ran.
#include <gtest/gtest.h>
#include <winplat/clock_control.h>

#include <string>
#include <thread>

#include "langmon/lm_model.h"
#include "langmon/monitor_session.h"
#include "lm_test_support.h"
#include "session_fixture.h"

namespace lmtest {
namespace {

// Probes one second apart and the restart tool's bound pass quickly on this process's clock.
constexpr double kFastClock = 20;

class MODEL_SUITE(MonitorSession) : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    winplat::SetTimeScale(kFastClock);
  }
  void TearDown() override {
    winplat::SetTimeScale(1);
    SessionTest::TearDown();
  }
};

enum class Broker { kDown, kNoManager, kManager };

struct Row {
  const char* name;
  Broker broker;
  const char* monitor;  // "real", a stand-in's mode, or nullptr: none in the manager's folder
  const char* tool;     // the restart tool's exit code, or nullptr: not installed
  std::u16string driver;
  bool opened;
  DWORD sessionError;   // checked when no session opened
  DWORD message;        // ErrorMessageId
  size_t toolRuns;
};

// 43 characters: with " UI:" and at most 17 digits the server name has 64, the most a server may have.
const std::u16string kLongestDriver(43, u'D');
const std::u16string kTooLongDriver(47, u'D');

TEST_F(MODEL_SUITE(MonitorSession), JobSessionTable) {
  const Row rows[] = {
      {"status monitor runs", Broker::kManager, "real", "0", u"ORBELL VT-M3100", true, 0, 0, 0},
      {"longest driver name", Broker::kManager, "record", "0", kLongestDriver, true, 0, 0, 0},
      {"no broker, tool fails with its code", Broker::kDown, nullptr, "14003", u"ORBELL", false, 14003, 1309, 1},
      {"no broker, tool succeeds in vain", Broker::kDown, nullptr, "0", u"ORBELL", false, 1001, 1308, 1},
      {"no broker, tool fails below 10000", Broker::kDown, nullptr, "5", u"ORBELL", false, 5, 1308, 1},
      {"no manager", Broker::kNoManager, nullptr, "14005", u"ORBELL", false, 14005, 1309, 1},
      {"manager refuses", Broker::kManager, nullptr, "0", u"ORBELL", false, 1003, 1308, 1},
      {"status monitor never serves", Broker::kManager, "absent", "0", u"ORBELL", false, 2002, 1308, 0},
      {"probe answered 0", Broker::kManager, "zero", "0", u"ORBELL", false, 2003, 1308, 0},
      {"driver name too long", Broker::kManager, "record", "0", kTooLongDriver, false, 2001, 1308, 0},
      {"driver name too long, no broker", Broker::kDown, nullptr, "0", kTooLongDriver, false, 2001, 1308, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    if (row.broker != Broker::kDown) StartBrokerConsole();
    if (row.monitor && std::string(row.monitor) == "real")
      InstallRealStatusMonitor();
    else if (row.monitor)
      InstallFakeStatusMonitor(row.monitor);
    if (row.broker == Broker::kManager) StartManager();
    InstallRestartTool(row.tool);
    Impersonate("User");
    PortRecordBox port(row.driver);
    EXPECT_EQ(OpenJobSession(port.get(), nullptr), row.opened);
    Revert();
    EXPECT_EQ(port->MonitorSession != nullptr, row.opened);
    if (!row.opened) {
      EXPECT_EQ(port->SessionError, row.sessionError);
      EXPECT_EQ(port->UserCancelled, 1u);
    }
    EXPECT_EQ(port->ErrorMessageId, row.message);
    auto runs = RestartRuns();
    ASSERT_EQ(runs.size(), row.toolRuns);
    for (const auto& run : runs) EXPECT_EQ(run.substr(0, 6), u"User| ") << "as the printing user, with \" /LM\"";
    for (const auto& run : runs) EXPECT_NE(run.find(u"/LM"), std::u16string::npos);
    if (row.opened) {
      EXPECT_NE(port->PreviewFolder[0], 0) << "the manager's preview folder";
      CloseMonitorSession(port->MonitorSession);
    }
  }
}

// The manager is not running: the real restart tool, started in the printing user's session, brings it
// back, and the second attempt gets the job its status monitor.
TEST_F(MODEL_SUITE(MonitorSession), RestartToolBringsTheManagerBack) {
  InstallInSystemFolder();
  StartBrokerConsole();
  Impersonate("User");
  PortRecordBox port(u"ORBELL VT-M3100");
  EXPECT_TRUE(OpenJobSession(port.get(), nullptr)) << port->SessionError;
  Revert();
  EXPECT_EQ(port->ErrorMessageId, 0u);
  EXPECT_EQ(port->UserCancelled, 0u);
  ASSERT_NE(port->MonitorSession, nullptr);
  CloseMonitorSession(port->MonitorSession);
}

// The manager's folder is taken into the record terminated, whatever the manager answered.
TEST_F(MODEL_SUITE(MonitorSession), PreviewFolderIsTheManagersAndTerminated) {
  StartBrokerConsole();
  InstallFakeStatusMonitor("record");
  StartManager();
  PortRecordBox port;
  std::fill(std::begin(port->PreviewFolder), std::end(port->PreviewFolder), u'X');
  HANDLE session = OpenStatusMonitorSession(port.get(), nullptr, nullptr);
  ASSERT_NE(session, nullptr) << port->SessionError;
  std::u16string folder(port->PreviewFolder);
  EXPECT_LT(folder.size(), size_t(kLmPathChars));
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);  // the manager runs as this test's user
  EXPECT_EQ(folder, std::u16string(temp));
  CloseMonitorSession(session);
}

// A status monitor that never answers costs ten probes a second apart, then the job gives up.
TEST_F(MODEL_SUITE(MonitorSession), ProbesTenTimesASecondApart) {
  StartBrokerConsole();
  InstallFakeStatusMonitor("zero");
  StartManager();
  PortRecordBox port;
  DWORD start = GetTickCount();
  EXPECT_EQ(OpenStatusMonitorSession(port.get(), nullptr, nullptr), nullptr);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_EQ(port->SessionError, kSessionProbeAnsweredZero);
  EXPECT_GE(elapsed, 10000u);
  EXPECT_LT(elapsed, 20000u);
}

// Jobs starting at once on two ports get two status monitors, whose names differ in their time stamp.
TEST_F(MODEL_SUITE(MonitorSession), TwoJobsAtOnceGetTwoStatusMonitors) {
  StartBrokerConsole();
  InstallFakeStatusMonitor("record");
  StartManager();
  PortRecordBox first(u"ORBELL VT"), second(u"ORBELL VT");
  HANDLE sessions[2] = {};
  std::thread other([&] { sessions[1] = OpenStatusMonitorSession(second.get(), nullptr, nullptr); });
  sessions[0] = OpenStatusMonitorSession(first.get(), nullptr, nullptr);
  other.join();
  ASSERT_NE(sessions[0], nullptr) << first->SessionError;
  ASSERT_NE(sessions[1], nullptr) << second->SessionError;
  auto names = Launches();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(names[0], names[1]);
  for (const auto& name : names) {
    ASSERT_EQ(name.substr(0, 14), u"ORBELL VT UI:2") << brokertest::Narrow(name);
    EXPECT_TRUE(name.size() == 29 || name.size() == 30) << brokertest::Narrow(name);
    EXPECT_EQ(name.find_first_not_of(u"0123456789", 13), std::u16string::npos) << brokertest::Narrow(name);
  }
  CloseMonitorSession(sessions[0]);
  CloseMonitorSession(sessions[1]);
}

// A job from another computer asks that computer's manager first; where it refuses (this broker's manager
// refuses requests from other machines), the job gets this computer's status monitor, without a restart.
TEST_F(MODEL_SUITE(MonitorSession), AJobFromAnotherComputerFallsBackToThisOne) {
  StartBrokerConsole();
  InstallFakeStatusMonitor("record");
  StartManager();
  InstallRestartTool("0");
  PortRecordBox port;
  EXPECT_EQ(OpenStatusMonitorSession(port.get(), u"127.0.0.1", nullptr), nullptr);
  EXPECT_EQ(port->SessionError, kSessionLaunchFailed);
  EXPECT_TRUE(OpenJobSession(port.get(), u"127.0.0.1"));
  EXPECT_EQ(Launches().size(), 1u);
  EXPECT_TRUE(RestartRuns().empty());
  CloseMonitorSession(port->MonitorSession);
}

struct ToolRow {
  const char* name;
  const char* user;  // impersonated, or nullptr: the thread acts as itself
  const char* code;
  bool ok;
  DWORD sessionError;
  size_t runs;
};

TEST_F(MODEL_SUITE(MonitorSession), RestartToolTable) {
  const ToolRow rows[] = {
      {"succeeds", "User", "0", true, 0, 1},
      {"fails with its step", "User", "14002", false, 14002, 1},
      {"system account", "SYSTEM", "0", false, 1102, 0},
      {"system account in other letters", "System", "0", false, 1102, 0},
      {"thread not impersonating", nullptr, "0", false, 1103, 0},
  };
  for (const ToolRow& row : rows) {
    SCOPED_TRACE(row.name);
    DeleteFileW(u"C:\\lmtest\\restart.log");
    InstallRestartTool(row.code);
    if (row.user) Impersonate(row.user);
    PortRecordBox port;
    EXPECT_EQ(StartRestartTool(port.get()), row.ok);
    Revert();
    if (!row.ok) {
      EXPECT_EQ(port->SessionError, row.sessionError);
    }
    EXPECT_EQ(RestartRuns().size(), row.runs);
  }
}

// A restart tool that hangs is ended after its bound instead of holding the job for good.
TEST_F(MODEL_SUITE(MonitorSession), HungRestartToolIsBounded) {
  winplat::SetTimeScale(100);  // the bound is 1.8 s here: room for the tool to start and note its run
  InstallRestartTool("hang");
  Impersonate("User");
  PortRecordBox port;
  DWORD start = GetTickCount();
  EXPECT_FALSE(StartRestartTool(port.get()));
  DWORD elapsed = GetTickCount() - start;
  Revert();
  EXPECT_EQ(port->SessionError, kSessionToolTimedOut);
  EXPECT_GE(elapsed, kRestartToolWaitMs);
  EXPECT_EQ(RestartRuns().size(), 1u);
}

}  // namespace
}  // namespace lmtest
