// A job's start and end on a port over a port monitor that records its calls: whichever way the job
// ends, the lower port job is opened once and ended once (or never, when it did not open), the job's
// message reaches the user, the result log says whether it printed and its temporary files are gone.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/clock_control.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/job_start.h"
#include "langmon/monitor_entry.h"
#include "langmon/monitor_globals.h"
#include "langmon/port_guard.h"
#include "lm_test_support.h"
#include "testkit/spool.h"
#include "testkit/strings.h"
#include "testkit/ui_agent.h"

namespace {

using testkit::u8;

class MODEL_SUITE(DocPort) : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    winplat::SetTimeScale(50);
    std::u16string path = std::u16string(u"C:\\Windows\\System32\\") + lmtest::MonitorFileName();
    std::filesystem::copy_file(LANGMON_DLL, host(path), std::filesystem::copy_options::overwrite_existing);
    module_ = LoadLibraryW(path.c_str());
    SetLmModuleHandle(module_);
    printer_ = testkit::create_test_printer(u"Label Printer");
    Init(TRUE);
  }
  void TearDown() override {
    SetLmModuleHandle(nullptr);
    if (module_) FreeLibrary(module_);
    winplat::SetTimeScale(1);
    MonitorTest::TearDown();
  }

  DWORD SubmitJob() {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer_.c_str()), &printer, nullptr)) return 0;
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Labels"), nullptr, nullptr};
    DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    EndDocPrinter(printer);
    ClosePrinter(printer);
    return id;
  }

  int Calls(const std::string& prefix) {
    auto calls = lower_.calls();
    return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.starts_with(prefix); }));
  }

  // The temporary files of the job: none may be left once it ended.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> left;
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    for (auto& entry : std::filesystem::directory_iterator(host(folder)))
      if (entry.path().filename().string().starts_with("tmp")) left.push_back(entry.path().filename().string());
    return left;
  }

  // What the users were shown in their sessions.
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (const auto& entry : testkit::UiLogOf("wtsmessage")) texts.push_back(u8(entry.text));
    return texts;
  }

  HMODULE module_ = nullptr;
  std::u16string printer_;
};

TEST_F(MODEL_SUITE(DocPort), EveryWayAJobEndsEndsTheLowerJobOnceAndLeavesNoTemporaryFile) {
  const std::string notConnected = kModelA ? "ケーブルが接続されていません。(52)" : "ケーブルが接続されていません。(53)";
  struct Row {
    const char* name;
    const char16_t* port;
    BOOL lowerStarts;
    bool monitorAnswered;  // the job got past its start as with a status monitor
    bool deleted;          // the job is deleted in the spooler while it runs
    const char* result;    // the result log's text
    std::string shown;     // a part of the one message the user saw; empty: none
  } rows[] = {
      {"lower start fails", u"USB001", FALSE, false, false, "1\tfail\r\n", notConnected},
      {"lower start fails, Bluetooth", u"BT_Labels", FALSE, false, false, "1\tfail\r\n",
       "Bluetooth(R)がOFFになっているか"},
      {"no status monitor", u"USB001", TRUE, false, false, "1\tfail\r\n", "「オルベル」の状態を検出できません("},
      {"printed", u"USB001", TRUE, true, false, "0\tsucceed\r\n", ""},
      {"deleted while printing", u"USB001", TRUE, true, true, "1\tfail\r\n", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    winplat::ClearUiLog();
    lower_.startDocResult = row.lowerStarts;
    const int startsBefore = Calls("StartDocPort"), endsBefore = Calls("EndDocPort");
    HANDLE port = Open(row.port);
    ASSERT_NE(port, nullptr);
    DWORD job = SubmitJob();
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Labels"), nullptr, nullptr};
    ASSERT_TRUE(StartDocPort(port, const_cast<LPWSTR>(printer_.c_str()), job, 1, reinterpret_cast<LPBYTE>(&doc)));
    LM_PORT_RECORD* r = Record(port);
    EXPECT_EQ(r->UserCancelled, 1u);  // without a status monitor no job prints
    if (row.monitorAnswered) {
      r->UserCancelled = 0;
      r->ErrorMessageId = 0;
    }
    // What the job's header asked for and what the data path made of it.
    r->EscapeFlags = kEscapeResultLog;
    lstrcpynW(r->ResultLogBlock.path, u"C:\\Users\\User\\result", kLmPathChars);
    ASSERT_TRUE(CreateJobDataFile(r));
    ASSERT_TRUE(CreatePageIndexFile(r));
    if (row.deleted) {
      ASSERT_TRUE(SetJobW(r->Printer, job, 0, nullptr, JOB_CONTROL_DELETE));
    }
    ASSERT_TRUE(EndDocPort(port));
    EXPECT_EQ(Calls("StartDocPort") - startsBefore, 1);
    EXPECT_EQ(Calls("EndDocPort") - endsBefore, row.lowerStarts ? 1 : 0);
    std::ifstream in(host(u"C:\\Users\\User\\result.txt"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text(bytes.size() > 2 ? (bytes.size() - 2) / 2 : 0, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    EXPECT_EQ(u8(text), row.result);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    std::vector<std::string> shown = Shown();
    if (row.shown.empty()) {
      EXPECT_EQ(shown, std::vector<std::string>{});
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(row.shown), std::string::npos) << shown[0];
      EXPECT_EQ(shown[0].find("%d"), std::string::npos) << shown[0];
    }
    EXPECT_FALSE(HasPortJob(r));
    EXPECT_EQ(r->Printer, nullptr);
    EXPECT_TRUE(ClosePort(port));
    lower_.startDocResult = TRUE;
    std::filesystem::remove(host(u"C:\\Users\\User\\result.txt"));
  }
}

TEST_F(MODEL_SUITE(DocPort), ARefusedStartChangesNothingOfTheRunningJob) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  LM_PORT_RECORD* r = Record(port);
  ASSERT_TRUE(TryTakePortJob(r));  // a request operation holds the port
  lstrcpynW(r->PrinterName, u"Request", kLmPrinterNameChars);
  DWORD job = SubmitJob();
  for (int i = 0; i < 3; ++i) {  // the spooler tries again and again
    SetLastError(0);
    EXPECT_FALSE(StartDocPort(port, const_cast<LPWSTR>(printer_.c_str()), job, 1, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_BUSY});
  }
  EXPECT_EQ(u8(r->PrinterName), "Request");
  EXPECT_EQ(r->Printer, nullptr);
  EXPECT_EQ(r->JobId, 0u);
  EXPECT_EQ(Calls("StartDocPort"), 0);
  ReleasePortJob(r);
  EXPECT_TRUE(ClosePort(port));
}

}  // namespace

namespace {

TEST_F(MODEL_SUITE(DocPort), AJobFromAnotherComputerIsMarkedAndItsSessionOpenedThere) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  LM_PORT_RECORD* r = Record(port);
  // The port's request-server thread first clears the spooler's names and then reads the printer's
  // driver: once the driver name is there it leaves the names alone (this printer is not on the port).
  for (int i = 0; i < 500 && !ReadPortNames(r).DriverName[0]; ++i) Sleep(10);
  ASSERT_NE(ReadPortNames(r).DriverName[0], 0) << "the request-server thread did not read the printer";
  SetPortName(r, PortNameField::kSpoolerServerName, u"PRINTSRV.example.com");
  SetPortName(r, PortNameField::kSpoolerShortName, u"PRINTSRV");
  struct Case {
    const char16_t* machine;
    const char* kept;     // JobMachineName
    const char* session;  // the machine to open the session on; nullptr: this computer
    DWORD remote;
  } cases[] = {
      {u"\\\\CLIENT7", "CLIENT7", "CLIENT7", 1},
      {u"CLIENT7", "CLIENT7", "CLIENT7", 1},
      {u"\\\\printsrv.EXAMPLE.com", "printsrv.EXAMPLE.com", nullptr, 0},
      {u"\\\\printsrv", "printsrv", "printsrv", 0},  // the short name: this spooler, named the other way
      {u"", "", nullptr, 0},
      {nullptr, "", nullptr, 0},
  };
  for (const Case& c : cases) {
    r->RemotePrinter = 1;  // left from an earlier job
    LPCWSTR session = TakeJobOrigin(r, c.machine);
    std::string what = c.machine ? u8(c.machine) : "(none)";
    EXPECT_EQ(u8(r->JobMachineName), c.kept) << what;
    EXPECT_EQ(session ? u8(session) : std::string("(local)"), c.session ? c.session : "(local)") << what;
    EXPECT_EQ(r->RemotePrinter, c.remote) << what;
  }
  EXPECT_TRUE(ClosePort(port));
}

}  // namespace
