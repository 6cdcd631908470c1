// The common end of a port job: whatever the job left open (its files, buffers, status-monitor session
// and lower port job) is gone afterwards, the lower job ended once, and a second end finds nothing to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "langmon/job_start.h"
#include "langmon/port_guard.h"
#include "langmon/port_job_cleanup.h"
#include "lm_test_support.h"
#include "optionui/runtime/ou_session.h"
#include "session_fixture.h"
#include "test_lower_monitor.h"
#include "testkit/files.h"
#include "testkit/strings.h"

namespace lmtest {
namespace {

constexpr WCHAR kServer[] = u"ORBELL Test UI:2026122711000000";

class MODEL_SUITE(PortJobCleanup) : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartBrokerConsole();
  }
  // A file of the job, open, with its path in the record.
  static void OpenJobFile(LPCWSTR path, HANDLE* file, WCHAR* field) {
    *file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(*file, INVALID_HANDLE_VALUE);
    lstrcpynW(field, path, kLmPathChars);
  }
  size_t LowerEnds() const {
    auto calls = lower_.calls();
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), std::string("EndDocPort")));
  }
  TestLowerMonitor lower_;
};

TEST_F(MODEL_SUITE(PortJobCleanup), EverythingTheJobHeldIsGone) {
  PortRecordBox port;
  port->LowerMonitor = *lower_.table();
  ASSERT_TRUE(lower_.table()->pfnOpenPort(lower_.handle(), const_cast<LPWSTR>(u"USB001"), &port->LowerPort));
  port->Streaming = 1;
  OpenJobFile(u"C:\\lmtest\\job.dat", &port->JobDataFile, port->JobDataPath);
  OpenJobFile(u"C:\\lmtest\\upload.bin", &port->UploadFile, port->UploadPath);
  OpenJobFile(u"C:\\lmtest\\result.bin", &port->ResultFile, port->ResultPath);
  OpenJobFile(u"C:\\lmtest\\pages.idx", &port->PageIndexFile, port->PageIndexPath);
  port->SoftBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, 8192));
  port->ReadBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, 4096));
  port->ReadBytes = 12;
  port->PacketBytes = 40;
  port->CarryBytes = 3;
  port->MonitorSession = StartRecorder(kServer);
  ASSERT_NE(port->MonitorSession, nullptr);

  CleanupPortJob(port.get());
  for (LPCWSTR path : {u"C:\\lmtest\\job.dat", u"C:\\lmtest\\upload.bin", u"C:\\lmtest\\result.bin",
                       u"C:\\lmtest\\pages.idx"})
    EXPECT_FALSE(testkit::read_file(path)) << testkit::u8(path) << " is left";
  for (HANDLE h : {port->JobDataFile, port->UploadFile, port->ResultFile, port->PageIndexFile}) EXPECT_EQ(h, nullptr);
  for (WCHAR* p : {port->JobDataPath, port->UploadPath, port->ResultPath, port->PageIndexPath}) EXPECT_EQ(p[0], 0);
  EXPECT_EQ(port->SoftBuffer, nullptr);
  EXPECT_EQ(port->ReadBuffer, nullptr);
  EXPECT_EQ(port->ReadBytes + port->PacketBytes + port->CarryBytes, 0u);
  EXPECT_EQ(port->MonitorSession, nullptr);
  EXPECT_EQ(recorder_.finish(brokertest::kProcessWaitMs), 0u) << "the status monitor was not told to close";
  auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].size(), sizeof(LMUI_COMMAND));
  EXPECT_EQ(commands[0][0], 255);
  EXPECT_EQ(LowerEnds(), 1u);
  EXPECT_EQ(port->LowerJobClosed, 1u);

  CleanupPortJob(port.get());
  EXPECT_EQ(LowerEnds(), 1u) << "the lower job is ended once";
  lower_.table()->pfnClosePort(port->LowerPort);
}

// A port job of the monitor's own (a request's, without a spooler document) still hands the port monitor
// below a document, which port monitors require; a spooler job's own document goes through unchanged.
TEST_F(MODEL_SUITE(PortJobCleanup), APortJobAlwaysNamesADocumentToTheMonitorBelow) {
  PortRecordBox port;
  port->Guard = CreatePortGuard();
  port->LowerMonitor = *lower_.table();
  ASSERT_TRUE(lower_.table()->pfnOpenPort(lower_.handle(), const_cast<LPWSTR>(u"USB001"), &port->LowerPort));
  WCHAR printer[] = u"Label Printer", document[] = u"Labels";
  ASSERT_TRUE(BeginPortJob(port.get(), printer, 0, 0, nullptr));
  CleanupPortJob(port.get());
  DOC_INFO_1W doc{document, nullptr, nullptr};
  ASSERT_TRUE(BeginPortJob(port.get(), printer, 7, 1, reinterpret_cast<LPBYTE>(&doc)));
  CleanupPortJob(port.get());
  EXPECT_EQ(lower_.documents(), (std::vector<std::u16string>{u"Label Printer", u"Labels"}));
  EXPECT_TRUE(lower_.called("StartDocPort Label Printer 0 1"));
  EXPECT_TRUE(lower_.called("StartDocPort Label Printer 7 1"));
  lower_.table()->pfnClosePort(port->LowerPort);
  DestroyPortGuard(port->Guard);
}

// The lower job is ended only where it was started and is still open.
TEST_F(MODEL_SUITE(PortJobCleanup), LowerJobEndedOnlyWhenOpen) {
  struct Case {
    const char* name;
    DWORD streaming, lowerClosed;
    size_t ends;
  };
  const Case cases[] = {{"open", 1, 0, 1}, {"its start failed", 0, 0, 0}, {"already ended", 1, 1, 0}};
  for (const Case& c : cases) {
    TestLowerMonitor lower;
    PortRecordBox port;
    port->LowerMonitor = *lower.table();
    ASSERT_TRUE(lower.table()->pfnOpenPort(lower.handle(), const_cast<LPWSTR>(u"USB001"), &port->LowerPort));
    port->Streaming = c.streaming;
    port->LowerJobClosed = c.lowerClosed;
    CleanupPortJob(port.get());
    auto calls = lower.calls();
    EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), std::string("EndDocPort"))), c.ends) << c.name;
    EXPECT_EQ(port->LowerJobClosed, 1u) << c.name;
    lower.table()->pfnClosePort(port->LowerPort);
  }
}

}  // namespace
}  // namespace lmtest
