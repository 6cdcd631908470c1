// What follows a job's first copy, against the simulated printer: the wait until the printer has printed
// it, the copies sent again from the job data file, the job's cancel test, and the job's error report.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/clock_control.h>
#include <winspool.h>

#include "driver/common/model.h"
#include "job_test_support.h"
#include "langmon/data_path.h"
#include "langmon/job_completion.h"
#include "langmon/job_end.h"
#include "langmon/job_files.h"
#include "langmon/port_io.h"
#include "printer/sim_printer.h"
#include "stream_bytes.h"
#include "testkit/strings.h"
#include "testkit/ui_agent.h"

namespace {

using lmtest::Bytes;

class MODEL_SUITE(JobCompletion) : public lmtest::JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    winplat::SetTimeScale(500);
  }
  void TearDown() override {
    winplat::SetTimeScale(1);
    JobTest::TearDown();
  }

  // A copy of `labels` labels of 40 lines each, with the job's end.
  static Bytes OneCopy(int labels) {
    Bytes copy;
    for (int i = 0; i < labels; ++i) {
      Bytes label = lmtest::Join({lmtest::Label(40), lmtest::Raster(64, 40), Bytes{0x0C}});
      copy.insert(copy.end(), label.begin(), label.end());
    }
    copy.insert(copy.end(), lmtest::kJobEnd.begin(), lmtest::kJobEnd.end());
    return copy;
  }

  // A port on the simulated printer whose job data file holds `data`.
  void Prepare(lmtest::JobPort& port, sim::SimPrinter& printer, const Bytes& data) {
    printer.LoadTape(5);
    printer.SetRunReads(4);  // a finished run shows its printing phase for a few reads
    port.lower().Attach(&printer);
    ASSERT_TRUE(CreateJobDataFile(port.get()));
    ASSERT_TRUE(WriteAll(port->JobDataFile, data.data(), DWORD(data.size())));
    port->JobEndSeen = 1;
  }
};

sim::Model SimModel() { return kModelA ? sim::Model::kA : sim::Model::kB; }

TEST_F(MODEL_SUITE(JobCompletion), TheRemainingCopiesAreSentFromTheJobDataFileEachPrintedBeforeTheNext) {
  struct Case {
    DWORD copies, printed;  // labels already printed
    size_t labelsAfter;
    DWORD printedAfter;  // the job's count goes on across copies, each copy counted from its reset
  } cases[] = {
      {3, 2, 4, 6},  // the first copy printed: copies 2 and 3
      {3, 3, 2, 5},  // a label of copy 2 printed: copy 2 counts as printed, copy 3 adds its two
      {3, 0, 6, 6},  // nothing printed yet: every copy
      {1, 0, 0, 0},  // one copy: nothing left
      {0, 0, 0, 0},  // no copy count: one copy
  };
  for (const Case& c : cases) {
    sim::SimPrinter printer(SimModel());
    lmtest::JobPort port;
    Prepare(port, printer, OneCopy(2));
    port->LabelsPerCopy = 2;
    port->Copies = c.copies;
    port->PrintedCount = c.printed;
    port->WaitEachCopy = 1;
    port->PrintingDialog = 1;
    EXPECT_TRUE(PrintRemainingCopies(port.get())) << c.copies << "/" << c.printed;
    EXPECT_EQ(port->PrintedCount, c.printedAfter) << c.copies << "/" << c.printed;
    // Each copy waited until the printer was idle: none was dropped by the next copy's reset.
    EXPECT_EQ(printer.labels().size(), c.labelsAfter) << c.copies << "/" << c.printed;
    EXPECT_EQ(printer.CurrentStatus()[1], 0) << c.copies << "/" << c.printed;
    EXPECT_EQ(port->ErrorMessageId, 0u);
    EXPECT_EQ(port->JobEndSeen, 1u);
  }
}

TEST_F(MODEL_SUITE(JobCompletion), ResendingStopsWithoutTheFileForADeletedJobAndNotAtAllForAHeldPreview) {
  {
    lmtest::JobPort port;  // copies to send but no job data file
    port->LabelsPerCopy = 1;
    port->Copies = 2;
    EXPECT_FALSE(PrintRemainingCopies(port.get()));
    EXPECT_EQ(port->ErrorMessageId, 1209u);
  }
  {
    sim::SimPrinter printer(SimModel());
    lmtest::JobPort port;
    Prepare(port, printer, OneCopy(1));
    DWORD job = SubmitJob("User");
    JoinJob(port, job);
    ASSERT_TRUE(SetJobW(port->Printer, job, 0, nullptr, JOB_CONTROL_DELETE));
    port->LabelsPerCopy = 1;
    port->Copies = 3;
    port->PrintedCount = 1;
    EXPECT_NE(CheckJobCancelled(port.get()), 0u);
    EXPECT_FALSE(PrintRemainingCopies(port.get()));
    EXPECT_TRUE(printer.labels().empty());
    EXPECT_TRUE(port.lower().written.empty());
    EXPECT_EQ(port->JobEndSeen, 0u);
  }
  {
    sim::SimPrinter printer(SimModel());
    lmtest::JobPort port;
    Prepare(port, printer, OneCopy(1));
    port->PreviewMode = port->PreviewViewer = 1;  // held for the viewer, not confirmed
    port->LabelsPerCopy = 1;
    port->Copies = 3;
    EXPECT_TRUE(PrintRemainingCopies(port.get()));
    EXPECT_TRUE(WaitJobComplete(port.get()));
    EXPECT_EQ(port.lower().statusReads, 0);
    EXPECT_TRUE(port.lower().written.empty());
  }
}

TEST_F(MODEL_SUITE(JobCompletion), AConfirmedViewerPreviewPrintsItsHeldPages) {
  sim::SimPrinter printer(SimModel());
  lmtest::JobPort port;
  Prepare(port, printer, OneCopy(2));
  port->PreviewMode = port->PreviewViewer = port->PreviewConfirmed = 1;
  port->LabelsPerCopy = 2;
  port->Copies = 2;
  port->WaitEachCopy = 1;
  EXPECT_TRUE(PrintRemainingCopies(port.get()));
  EXPECT_EQ(printer.labels().size(), 4u);
}

TEST_F(MODEL_SUITE(JobCompletion), TheWaitFollowsThePrinterToIdleAndTakesItsFinalError) {
  constexpr DWORD kAny = 0xFFFFFFFF;
  struct Case {
    const char* fault;  // the printer's fault script; "" none
    bool send;
    bool result;
    BYTE lastError;
    DWORD message;  // kAny: whatever the reset after the failure leaves
  } cases[] = {
      {"", true, true, 0, 0},
      {"cover open at status read 2", true, false, 69, kAny},  // the printer's own code for it
      {"tape end at status read 3", true, false, 66, kAny},
      {"", false, false, 0, 1305},  // nothing printing: 120 s without a printing phase
  };
  for (const Case& c : cases) {
    sim::SimPrinter printer(SimModel());
    std::string error;
    ASSERT_TRUE(printer.SetFaultScript(c.fault, &error)) << error;
    lmtest::JobPort port;
    Prepare(port, printer, OneCopy(3));
    if (c.send) {
      Bytes copy = OneCopy(3);
      ASSERT_TRUE(PortWrite(port.get(), copy.data(), DWORD(copy.size())));
      port->SentToPrinter = 1;
    }
    EXPECT_EQ(WaitJobComplete(port.get()), c.result) << c.fault;
    EXPECT_EQ(port->LastError, c.lastError) << c.fault;
    EXPECT_EQ(port->LoggedError, DWORD(c.lastError)) << c.fault;
    if (c.message != kAny) {
      EXPECT_EQ(port->ErrorMessageId, c.message) << c.fault;
    }
  }
}

}  // namespace

namespace {

TEST_F(MODEL_SUITE(JobCompletion), TheJobsEndReportsThePrinterErrorElseTheJobsMessageElseTheDataError) {
  struct Case {
    const char* name;
    BYTE lastError;
    DWORD messageId, detail, preview, showMessages;
    const char* shown;  // a part of the text shown; nullptr: nothing shown
    DWORD style;        // as the users' sessions got it (brought to the foreground)
    const char* logged;  // the error line after its time stamp
  } cases[] = {
      {"printer error first", 33, 1303, 202, 0, 1, "上カバーが開いています。(17)", 0x10040,
       "00017 「オルベル」本体の上カバーが開いています。(17)カバーを閉じてください。"},
      {"no status monitor", 0, 1309, 202, 0, 1, "印刷に失敗しました(14003)。", 0x10010,
       "14003 印刷に失敗しました(14003)。再度印刷を実行してください。ログインし直すことで、復帰できる場合があります。"},
      {"job message", 0, 1303, 202, 0, 1, "ポートの書き込みに失敗しました。(101)", 0x10040,
       "00101 ポートの書き込みに失敗しました。(101)"},
      {"data error", 0, 0, 202, 0, 1, "印刷用データの作成でエラーが発生しました。(202)", 0x10010,
       "00202 印刷用データの作成でエラーが発生しました。(202)"},
      {"data error of a preview", 0, 0, 202, 1, 1, nullptr, 0, nullptr},
      {"logged only", 0, 1303, 0, 0, 0, nullptr, 0, "00101 ポートの書き込みに失敗しました。(101)"},
      {"nothing to report", 0, 0, 0, 0, 1, nullptr, 0, nullptr},
  };
  DWORD job = SubmitJob("User");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winplat::ClearUiLog();
    lmtest::JobPort port;
    JoinJob(port, job);
    std::u16string log = u"C:\\Users\\User\\report" + testkit::u16(std::to_string(++n));
    port->EscapeFlags = kEscapeErrorLog;
    port->ErrorLogBlock.showMessages = c.showMessages;
    lstrcpynW(port->ErrorLogBlock.path, log.c_str(), kLmPathChars);
    port->LastError = c.lastError;
    port->ErrorMessageId = c.messageId;
    port->SessionError = 14003;
    port->DetailCode = c.detail;
    port->PreviewMode = c.preview;
    ReportJobEnd(port.get());
    if (port->ErrorLogFile) CloseHandle(port->ErrorLogFile), port->ErrorLogFile = nullptr;
    auto shown = testkit::UiLogOf("wtsmessage");
    if (c.shown) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(testkit::u8(shown[0].text).find(c.shown), std::string::npos) << testkit::u8(shown[0].text);
      EXPECT_EQ(shown[0].style, c.style);
    } else {
      EXPECT_TRUE(shown.empty());
    }
    std::string text = testkit::u8(ReadLog(log + u".txt"));
    if (c.logged) {
      ASSERT_GT(text.size(), 20u) << text;
      EXPECT_EQ(text.substr(20), std::string(c.logged) + "\r\n");
    } else {
      EXPECT_EQ(text, "<missing>");
    }
  }
}

}  // namespace

namespace {

// The end of a job that only rendered previews: the printer's exclusive session is given back all the
// same, and a preview that wrote no page is the job's error.
TEST_F(MODEL_SUITE(JobCompletion), APreviewJobGivesBackTheExclusiveSessionItTook) {
  struct Case {
    DWORD viewer, pagesWritten;
    DWORD message;
  } cases[] = {
      {0, 0, 1315},  // an application preview without a page
      {0, 2, 0},
      {1, 3, 0},     // the viewer's preview, cancelled by its user
  };
  DWORD job = SubmitJob("User");
  for (const Case& c : cases) {
    sim::SimPrinter printer(SimModel());
    lmtest::JobPort port;
    printer.LoadTape(5);
    port.lower().Attach(&printer);
    JoinJob(port, job);
    port->PreviewMode = 1;
    port->PreviewViewer = c.viewer;
    port->UserCancelled = c.viewer;  // the viewer's user chose not to print
    port->JobEndSeen = 0;
    port->LowerJobClosed = 1;
    if (c.viewer)
      port->PageNumber = c.pagesWritten;
    else
      port->AppPreviewCounter = c.pagesWritten;
    port->Locked = 1;
    FinishPortJob(port.get());
    EXPECT_EQ(port->Locked, 0u) << c.viewer << "/" << c.pagesWritten;
    EXPECT_EQ(port.lower().sessionCommands, std::vector<uint8_t>{3}) << c.viewer << "/" << c.pagesWritten;
    EXPECT_EQ(port->ErrorMessageId, c.message) << c.viewer << "/" << c.pagesWritten;
  }
}

}  // namespace

namespace {

// The viewer's answer is polled only while a session can carry the poll: without one the job ends as not
// printed instead of waiting for an answer that cannot come.
TEST_F(MODEL_SUITE(JobCompletion), AViewerPreviewWhoseSessionIsGoneEndsAsNotPrinted) {
  sim::SimPrinter printer(SimModel());
  lmtest::JobPort port;
  Prepare(port, printer, OneCopy(2));
  JoinJob(port, SubmitJob("User"));
  port->PreviewMode = port->PreviewViewer = 1;
  port->PageNumber = 2;
  port->LabelsPerCopy = 2;
  port->Copies = 1;
  port->LowerJobClosed = 1;
  port->EscapeFlags = kEscapeResultLog;
  lstrcpynW(port->ResultLogBlock.path, u"C:\\Users\\User\\viewer", kLmPathChars);
  FinishPortJob(port.get());
  EXPECT_EQ(port->UserCancelled, 1u);
  EXPECT_EQ(port->PreviewConfirmed, 0u);
  EXPECT_TRUE(printer.labels().empty());
  EXPECT_EQ(testkit::u8(ReadLog(u"C:\\Users\\User\\viewer.txt")), "1\tfail\r\n");
}

}  // namespace
