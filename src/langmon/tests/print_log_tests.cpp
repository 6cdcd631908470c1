// The print log: its set-up at the port's open, the record of one job as the sender library gets it,
// the jobs that report nothing, and the records still queued when the port closes.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/control.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/model.h"
#include "langmon/monitor_entry.h"
#include "langmon/monitor_globals.h"
#include "langmon/os_classify.h"
#include "langmon/print_log_sender.h"
#include "lm_test_support.h"
#include "test_port.h"
#include "test_log_sender.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

constexpr char16_t kSenderPath[] = u"C:\\Windows\\System32\\ZPSWebSvc.dll";
constexpr char16_t kUuid[] = u"6f1c2a9e-3b47-4d2a-9c1e-0a5b7d8e9f10";
constexpr char16_t kPrintLogKey[] = u"SOFTWARE\\HALVERN CO.,LTD.\\ORBELL LDX10 Printer Driver\\PrintLog";

// Every test runs on an initialised monitor. Ports opened through OpenPort are closed in TearDown
// before the base fixture ends, so a test that closes one itself must also take it out of ports_,
// or it would be closed twice.
class MODEL_SUITE(PrintLog) : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_NE(Init(TRUE), nullptr);
  }
  void TearDown() override {
    for (HANDLE port : ports_) ClosePort(port);
    if (sender_) FreeLibrary(sender_);
    MonitorTest::TearDown();
  }

  // Overwriting lets a test swap one build of the sender for another under the same system path.
  void InstallSender(const char* builtDll = LMTEST_LOG_SENDER_DLL) {
    std::filesystem::copy_file(builtDll, host(kSenderPath), std::filesystem::copy_options::overwrite_existing);
  }
  // The type is a parameter so that a test can store the right bytes under a wrong type. The usual
  // size, sizeof kUuid, counts the terminating zero: 37 characters, 74 bytes.
  static void WriteUuid(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPrintLogKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"UUID", 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void WriteUuid() { WriteUuid(REG_SZ, kUuid, sizeof kUuid); }
  static void SetOsVersion(int major, int minor, int productType) {
    winplat::SetMachineSetting("os", "MajorVersion", std::to_string(major));
    winplat::SetMachineSetting("os", "MinorVersion", std::to_string(minor));
    winplat::SetMachineSetting("os", "ProductType", std::to_string(productType));
    ForgetOsVersion();
  }
  // Gives null when the open fails, so callers assert on it first. The newest port is at
  // ports_.back(), which is what the tests close by hand.
  LM_PORT_RECORD* OpenPort(LPCWSTR name = u"USB001") {
    HANDLE port = Open(name);
    if (port) ports_.push_back(port);
    return port ? Record(port) : nullptr;
  }
  // The stand-in sender the port loaded, as the test reaches it.
  std::vector<LMTEST_SENT_LOG> SentLogs() {
    // Loading the same path again yields the module the port already uses, so its records are
    // visible here. The reference is held until TearDown, which keeps them readable after a port
    // lets the library go.
    if (!sender_) sender_ = LoadLibraryW(kSenderPath);
    auto read = reinterpret_cast<PFN_LmTestSentLogs>(GetProcAddress(sender_, "LmTestSentLogs"));
    if (!read) return {};
    std::vector<LMTEST_SENT_LOG> logs(16);
    // A reported count above the 16 slots is cut to 16, so 20 would give 16 entries and no blank
    // ones are added.
    logs.resize(std::min<DWORD>(read(logs.data(), DWORD(logs.size())), DWORD(logs.size())));
    return logs;
  }
  // Waits (bounded) until the sender has `count` records.
  std::vector<LMTEST_SENT_LOG> WaitForLogs(size_t count) {
    // 500 tries of 10 ms make about 5 seconds. After that the caller gets what has arrived, and
    // its own size check fails instead of the test hanging.
    for (int i = 0; i < 500; ++i) {
      auto logs = SentLogs();
      if (logs.size() >= count) return logs;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return SentLogs();
  }

  HMODULE sender_ = nullptr;
  std::vector<HANDLE> ports_;
};

// A job that printed and asked for its log.
void MakePrintedJob(LM_PORT_RECORD* port) {
  port->HeaderParsed = 1;
  port->PrintLogOn = 1;
  // The 'M' is only a filler for an empty text. A text built by BuildModelText stays, which the
  // byte-for-byte test relies on.
  port->ModelText[0] = port->ModelText[0] ? port->ModelText[0] : u'M';
}

// One row of the set-up table: the system version, which parts are installed, and whether logging
// is expected to work.
struct SetUpCase {
  const char* what;
  int major, minor, productType;
  bool library, uuid;
  DWORD uuidType;
  bool works;
};

TEST_F(MODEL_SUITE(PrintLog), IsSetUpOnlyWithARecentSystemTheSenderAndItsUuid) {
  const SetUpCase cases[] = {
      {"everything there", 10, 0, VER_NT_WORKSTATION, true, true, REG_SZ, true},
      {"OS code 205", 6, 1, VER_NT_WORKSTATION, true, true, REG_SZ, true},
      {"OS code 204", 6, 0, VER_NT_SERVER, true, true, REG_SZ, false},
      {"no sender library", 10, 0, VER_NT_WORKSTATION, false, true, REG_SZ, false},
      {"no UUID", 10, 0, VER_NT_WORKSTATION, true, false, REG_SZ, false},
      {"UUID not REG_SZ", 10, 0, VER_NT_WORKSTATION, true, true, REG_BINARY, false},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetOsVersion(c.major, c.minor, c.productType);
    // Each row starts without sender and key, so nothing from the row before can make it pass. On
    // the first row both may be absent, and the failed removal does not matter.
    std::filesystem::remove(host(kSenderPath));
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kPrintLogKey);
    if (c.library) InstallSender();
    if (c.uuid) WriteUuid(c.uuidType, kUuid, sizeof kUuid);
    LM_PORT_RECORD* port = OpenPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->PrintLogSetUp != 0, c.works);
    EXPECT_EQ(port->LogThread != nullptr, c.works);
    if (c.works) {
      // The expected text is the same for the 10.0 and the 6.1 row, so it does not follow the
      // numbers SetOsVersion writes.
      EXPECT_EQ(testkit::u8(port->OsText), "ARM64Win 10.0.26100");
      EXPECT_EQ(testkit::u8(reinterpret_cast<const WCHAR*>(port->UuidText)), testkit::u8(kUuid));
    }
    // Only rows where the sender is absent or the system too old claim that no library is held.
    // The UUID rows leave that open.
    if (!c.library || (c.major == 6 && c.minor == 0)) {
      EXPECT_EQ(port->LogLibrary, nullptr);
    }
    ClosePort(ports_.back());
    ports_.pop_back();
  }
}

TEST_F(MODEL_SUITE(PrintLog), TheSenderIsLoadedFromTheSystemFolderOnly) {
  WriteUuid();
  // A working sender one folder above the right one, with the UUID in place, so its location is
  // the only thing that can keep logging off.
  std::filesystem::copy_file(LMTEST_LOG_SENDER_DLL, host(u"C:\\Windows\\ZPSWebSvc.dll"));
  LM_PORT_RECORD* port = OpenPort();
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(port->PrintLogSetUp);
  EXPECT_EQ(port->LogLibrary, nullptr);
}

TEST_F(MODEL_SUITE(PrintLog), ShuttingDownEndsTheThreadAndUnloadsTheSender) {
  InstallSender();
  WriteUuid();
  LM_PORT_RECORD* port = OpenPort();
  ASSERT_NE(port, nullptr);
  ASSERT_NE(port->LogThread, nullptr);
  // The port stays open here, and TearDown closes it later, so closing must also work on a port
  // whose log is already shut down.
  ShutDownPrintLog(port);
  EXPECT_EQ(port->LogThread, nullptr);
  EXPECT_EQ(port->LogThreadId, 0u);
  EXPECT_EQ(port->LogLibrary, nullptr);
  MakePrintedJob(port);
  // FALSE means a record was due but could not be handed over. A job with nothing to report gets
  // TRUE instead.
  EXPECT_FALSE(BuildPrintLogRecord(port));  // nobody takes it: dropped
}

TEST_F(MODEL_SUITE(PrintLog), ASenderWithoutItsFunctionsOrBuildTextLeavesLoggingOff) {
  WriteUuid();
  InstallSender(LMTEST_LOG_SENDER_NO_SEND_DLL);
  LM_PORT_RECORD* port = OpenPort();
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(port->PrintLogSetUp);
  EXPECT_NE(port->LogLibrary, nullptr);  // kept until the port closes
  EXPECT_EQ(port->LogThread, nullptr);
  // The port still holds the library, and Windows does not let a loaded DLL be overwritten, so it
  // must close before the next InstallSender.
  ClosePort(ports_.back());
  ports_.pop_back();

  InstallSender();
  // The test's own reference keeps the module loaded, so the switch set through control is still
  // in force when the second port loads the same module.
  HMODULE sender = LoadLibraryW(kSenderPath);
  auto control = reinterpret_cast<PFN_LmTestSenderControl>(GetProcAddress(sender, "LmTestSenderControl"));
  ASSERT_NE(control, nullptr);
  control(FALSE, nullptr);
  LM_PORT_RECORD* second = OpenPort(u"USB002");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->PrintLogSetUp);
  control(TRUE, nullptr);
  FreeLibrary(sender);
}

// Bytes of the record, put at their offsets.
struct RecordBytes {
  // The full record size: the 2048-byte block at 396 ends exactly at 2444. Bytes no test writes
  // stay zero, so gaps and text terminators are compared too.
  std::vector<uint8_t> b = std::vector<uint8_t>(2444, 0);
  void Text(size_t at, std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
      b[at + 2 * i] = uint8_t(s[i]);
      b[at + 2 * i + 1] = uint8_t(s[i] >> 8);
    }
  }
  // Writes the low byte first: 30012 is 0x753C and becomes 3C 75 00 00.
  void Le(size_t at, uint32_t v, int bytes = 4) {
    for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
  }
};

TEST_F(MODEL_SUITE(PrintLog), OneJobsRecordReachesTheSenderByteForByte) {
  InstallSender();
  WriteUuid();
  std::u16string printer = testkit::create_test_printer(u"Label Printer", u"ORBELL LDX10", u"BT1");
  ASSERT_FALSE(printer.empty());
  LM_PORT_RECORD* port = OpenPort(u"BT1");
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->PrintLogSetUp);
  // The printer handle is needed only while the model text is built. It is closed and cleared
  // before the job, so the record must come from the port's own fields.
  ASSERT_TRUE(OpenPrinterW(printer.data(), &port->Printer, nullptr));
  BuildModelText(port);
  ClosePrinter(port->Printer);
  port->Printer = nullptr;
  EXPECT_EQ(testkit::u8(port->ModelText), "ORBELL LDX10-B");

  MakePrintedJob(port);
  lstrcpyW(port->LogName, u"Shipping labels");
  lstrcpyW(port->LogSubName, u"Batch 7");
  // Multiplying by 7 runs through all 256 byte values before repeating, so a block copied from a
  // slightly wrong offset shows up.
  for (int i = 0; i < 2048; ++i) port->LogBlock[i] = BYTE(i * 7);
  port->JobStartTime = SYSTEMTIME{2026, 12, 0, 27, 10, 30, 15, 250};
  port->LabelLengthMm = 50;
  // Must be set after BuildModelText, which resets the counter to 0.
  port->LabelCounter = 3;
  port->Copies = 2;
  port->LoadedMedia = 261;  // 12 mm
  port->Status[21] = 3;
  port->WinderMode = 2;
  EXPECT_TRUE(BuildPrintLogRecord(port));
  EXPECT_TRUE(port->RecordSent);

  RecordBytes want;
  want.Text(0, u"Shipping labels");
  want.Text(64, u"Batch 7");
  // Bytes 96 to 159 depend on the model: a four-character tag and the number 1, or two default
  // label names. The test sets none of these itself.
  if (kModelA) {
    std::memcpy(&want.b[96], "ext1", 4);
    want.Le(100, 1);
  } else {
    want.Text(96, u"New Label");
    want.Text(128, u"New Label");
  }
  want.Text(160, u"ORBELL LDX10-B");
  // Sub-kind 3 times 10000 plus the 12 mm width of media 261.
  want.Le(224, 30012);
  const uint16_t time[8] = {2026, 12, 0, 27, 10, 30, 15, 250};
  for (int i = 0; i < 8; ++i) want.Le(228 + 2 * i, time[i], 2);
  // 3 labels times 2 copies.
  want.Le(244, 6);
  want.Le(248, 50);
  want.Text(252, u"ARM64Win 10.0.26100");
  want.Text(316, kUuid);
  for (int i = 0; i < 2048; ++i) want.b[396 + i] = uint8_t(i * 7);

  // The log thread delivers the record on its own time, so BuildPrintLogRecord returning TRUE does
  // not mean it has arrived.
  auto logs = WaitForLogs(1);
  ASSERT_EQ(logs.size(), 1u);
  std::vector<uint8_t> got(reinterpret_cast<const uint8_t*>(&logs[0].record),
                           reinterpret_cast<const uint8_t*>(&logs[0].record) + 2444);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want.b[i]) << "byte " << i;
  EXPECT_EQ(logs[0].language, LmVersionLanguage());
}

TEST_F(MODEL_SUITE(PrintLog), ModelTextCarriesThePortsKind) {
  InstallSender();
  WriteUuid();
  struct Case {
    const char16_t* port;
    const char* text;
  };
  const Case cases[] = {{u"USB001", "ORBELL LDX10"}, {u"BT2", "ORBELL LDX10-B"}, {u"BLE3", "ORBELL LDX10-B"},
                        {u"TCP_10.0.0.5", "ORBELL LDX10-N"}};
  // One printer on USB001 serves all rows, so the suffix can only come from the name of the port
  // that was opened.
  std::u16string printer = testkit::create_test_printer(u"Label Printer", u"ORBELL LDX10", u"USB001");
  ASSERT_FALSE(printer.empty());
  for (const Case& c : cases) {
    LM_PORT_RECORD* port = OpenPort(c.port);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(OpenPrinterW(printer.data(), &port->Printer, nullptr));
    // A non-zero start makes the check for 0 below prove that BuildModelText clears the counter.
    port->LabelCounter = 9;
    BuildModelText(port);
    BuildModelText(port);  // a second job keeps the text
    ClosePrinter(port->Printer);
    port->Printer = nullptr;
    EXPECT_EQ(testkit::u8(port->ModelText), c.text) << testkit::u8(c.port);
    EXPECT_EQ(port->LabelCounter, 0u);
  }
}

TEST_F(MODEL_SUITE(PrintLog), MediaValueFollowsTheLoadedTapeAndItsCartridge) {
  struct Case {
    INT32 media;
    BYTE kind, byte20, byte21, extended;
    UINT16 cartridgeId;
    DWORD valueA, valueB;
  };
  // Most values are a kind code times 10000 plus a width: 40018 is sub-kind 4 at 18 mm, and
  // 102530018 is code 10253 at 18 mm. With bit 5 of byte 20 set, 119 replaces the sub-kind, so 24
  // mm gives 1190024. A width part of 361 stands for a label.
  const Case cases[] = {
      {261, 0, 0, 3, 0, 0, 30012, 30012},                   // 12 mm, sub-kind 3
      {263, 0, 0x20, 3, 0, 0, 1190024, 1190024},            // bit 5 of byte 20 reads as 119
      {276, 0, 0, 0, 0, 0, 36, 36},                         // 36 mm cable tape
      {1560, 0, 0, 2, 0, 0, 20361, 20361},                  // a die-cut label
      {999, 0, 0, 0, 0, 0, 0, 0},                           // no width class
      {261, 99, 0, 5, 0, 0, 50361, 50012},                  // kind 99: model A reads it as a label
      {262, 1, 0, 4, 1, 0, 102530018, 40018},               // long-tape cartridge of kind 1
      {263, 151, 0, 4, 1, 700, 101420361, 40024},           // kind 151 by its cartridge id
      {263, 151, 0, 4, 1, 701, 101740361, 40024},
      {263, 151, 0, 4, 1, 702, 100040361, 40024},
      {264, 50, 0, 4, 1, 0, 102550036, 40036},              // another kind with a long-tape block
  };
  lmtest::TestPort port;
  for (const Case& c : cases) {
    // Cleared for each row, because the bytes written only for model A would otherwise stay zero
    // by luck alone.
    std::memset(port->Status, 0, sizeof port->Status);
    port->LoadedMedia = c.media;
    port->Status[4] = c.kind;
    port->Status[20] = c.byte20;
    port->Status[21] = c.byte21;
    if (kModelA) {
      port->Status[33] = c.extended;
      // The cartridge id is stored high byte first: 700 is 0x02BC, so byte 59 gets 0x02 and byte
      // 60 gets 0xBC.
      port->Status[59] = BYTE(c.cartridgeId >> 8);
      port->Status[60] = BYTE(c.cartridgeId);
    }
    EXPECT_EQ(MediaValue(port.get()), kModelA ? c.valueA : c.valueB) << c.media << " kind " << int(c.kind);
  }
}

TEST_F(MODEL_SUITE(PrintLog), LabelCountIsCappedAt999) {
  lmtest::TestPort port;
  struct Case {
    DWORD labels, copies, want;
  };
  // The cap is met exactly by 3 x 333 and exceeded by 3 x 400. The last product is 2 to the 32nd,
  // which wraps to 0 in a DWORD, so the cap must not rest on a plain 32-bit multiplication.
  for (Case c : {Case{3, 2, 6}, Case{3, 333, 999}, Case{3, 400, 999}, Case{0x10000, 0x10000, 999}}) {
    port->LabelCounter = c.labels;
    port->Copies = c.copies;
    EXPECT_EQ(LogLabelCount(port.get()), c.want) << c.labels << " x " << c.copies;
  }
}

TEST_F(MODEL_SUITE(PrintLog), JobsThatDidNotPrintOrDidNotAskReportNothing) {
  InstallSender();
  WriteUuid();
  LM_PORT_RECORD* port = OpenPort();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->PrintLogSetUp);
  struct Case {
    const char* what;
    void (*spoil)(LM_PORT_RECORD*);
  };
  // Each row spoils one condition of an otherwise complete job, so no other condition can be what
  // stops the record.
  const Case cases[] = {
      {"cancelled", [](LM_PORT_RECORD* p) { p->UserCancelled = 1; }},
      {"printer error", [](LM_PORT_RECORD* p) { p->LastError = 0x10; }},
      {"error message", [](LM_PORT_RECORD* p) { p->ErrorMessageId = 1303; }},
      {"application preview", [](LM_PORT_RECORD* p) { p->EscapeFlags = 1; }},
      {"log not asked for", [](LM_PORT_RECORD* p) { p->PrintLogOn = 0; }},
      {"header never parsed", [](LM_PORT_RECORD* p) { p->HeaderParsed = 0; }},
      {"no model text", [](LM_PORT_RECORD* p) { p->ModelText[0] = 0; }},
      {"already sent", [](LM_PORT_RECORD* p) { p->RecordSent = 1; }},
  };
  for (const Case& c : cases) {
    MakePrintedJob(port);
    c.spoil(port);
    // TRUE also covers a job that is skipped, so this alone does not show that nothing was queued.
    // The record count and name at the end do.
    EXPECT_TRUE(BuildPrintLogRecord(port)) << c.what;
    // MakePrintedJob restores only the header, log and model text fields. These must be cleared
    // here, or one row's reason would carry over to the next.
    port->UserCancelled = port->LastError = 0;
    port->ErrorMessageId = port->EscapeFlags = port->RecordSent = 0;
  }
  MakePrintedJob(port);
  lstrcpyW(port->LogName, u"the one");
  EXPECT_TRUE(BuildPrintLogRecord(port));
  EXPECT_TRUE(BuildPrintLogRecord(port));  // one record per job
  auto logs = WaitForLogs(1);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(testkit::u8(logs[0].record.name), "the one");
}

TEST_F(MODEL_SUITE(PrintLog), RecordsStillQueuedWhenThePortClosesAreNotSent) {
  InstallSender();
  WriteUuid();
  LM_PORT_RECORD* port = OpenPort();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(port->PrintLogSetUp);
  HMODULE sender = LoadLibraryW(kSenderPath);
  auto control = reinterpret_cast<PFN_LmTestSenderControl>(GetProcAddress(sender, "LmTestSenderControl"));
  // Manual reset, so once set it stays open for every later wait.
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  control(TRUE, gate);
  for (const char16_t* name : {u"first", u"second", u"third"}) {
    MakePrintedJob(port);
    // Without this the second and third jobs would count as already reported and never be queued.
    port->RecordSent = 0;
    lstrcpyW(port->LogName, name);
    EXPECT_TRUE(BuildPrintLogRecord(port));
  }
  HANDLE thread = nullptr;
  // The test waits for the thread after the port is closed, when the record and its handle may be
  // gone, so it needs a handle of its own. SYNCHRONIZE is enough for waiting.
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), port->LogThread, GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0));
  SetCloseWaitMs(0);  // the close leaves the record to the log thread
  // The gate is opened from a second thread because this one is busy in ClosePort. The 100 ms
  // delay lets the close begin while the gate is still shut.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SetEvent(gate);
  });
  EXPECT_TRUE(ClosePort(ports_.back()));
  ports_.pop_back();
  opener.join();
  // The thread must have ended before the logs are read, or the count could still change.
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  CloseHandle(thread);
  auto logs = SentLogs();
  EXPECT_LE(logs.size(), 1u);  // at most the one already in the sender when the port closed
  if (!logs.empty()) {
    EXPECT_EQ(testkit::u8(logs[0].record.name), "first");
  }
  // Takes the gate away from the sender before its handle is closed.
  control(TRUE, nullptr);
  CloseHandle(gate);
  FreeLibrary(sender);
}

}  // namespace
