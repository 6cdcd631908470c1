// ClosePort: the order of the port's end, threads and callbacks still on the record, a soft mode left
// open, the published session names, and the names a job reads while the request thread fills them.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsplp.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "langmon/lower_port.h"
#include "langmon/monitor_entry.h"
#include "langmon/port_guard.h"
#include "lm_test_support.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

using Calls = std::vector<std::string>;

class MODEL_SUITE(PortClose) : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    ASSERT_NE(Init(TRUE), nullptr);
  }
};

// A server callback working on the record: it holds a use while it runs.
std::thread SlowCallback(LM_PORT_RECORD* record, HANDLE release, std::atomic<bool>* entered, std::string* seen) {
  // The lambda copies the pointers, not what they point at, so the flag, the string and the event
  // must live until the thread is joined.
  return std::thread([=] {
    // A closing port gives no use, and the callback leaves without touching the record. entered is
    // set only once the use is held, so a test that has seen it knows the callback is in flight.
    PortUse use(record);
    if (!use) return;
    *entered = true;
    WaitForSingleObject(release, 10000);
    BYTE data[2] = {0x1B, 0x40};
    DWORD n = 0;
    LowerWritePort(record, data, 2, &n);  // still on the lower port
    *seen = testkit::u8(record->PortName);
  });
}

TEST_F(MODEL_SUITE(PortClose), ClosingWaitsForACallbackInFlightBeforeTheLowerPortCloses) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> entered{false};
  std::string seen;
  std::thread callback = SlowCallback(Record(port), release, &entered, &seen);
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // ClosePort blocks this thread until the callback lets go, so the event has to be set from
  // another one. The delay gives ClosePort time to start waiting first.
  std::thread releaser([release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SetEvent(release);
  });
  EXPECT_TRUE(ClosePort(port));
  callback.join();
  releaser.join();
  EXPECT_EQ(seen, "USB001");
  // The callback's write coming before "ClosePort" is the proof that closing waited.
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001", "WritePort 2", "ClosePort"}));
  EXPECT_EQ(lower_.callsAfterClose(), 0);
  CloseHandle(release);
}

TEST_F(MODEL_SUITE(PortClose), ACallbackThatOutlivesTheWaitEndsThePortItself) {
  // The wait is cut to 50 ms so that it runs out while the callback is still held by the event.
  SetCloseWaitMs(50);
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> entered{false};
  std::string seen;
  std::thread callback = SlowCallback(Record(port), release, &entered, &seen);
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ClosePort(port));  // returns after its bounded wait
  EXPECT_FALSE(lower_.called("ClosePort"));
  // This has to run before the event is set: the callback's use is what keeps the record alive
  // after ClosePort has returned.
  EXPECT_FALSE(PortUse(Record(port)));  // no new use starts on a closing port
  SetEvent(release);
  callback.join();  // the record is still there for it (ASan watches), and it closes the port on leaving
  EXPECT_EQ(seen, "USB001");
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001", "WritePort 2", "ClosePort"}));
  EXPECT_EQ(lower_.callsAfterClose(), 0);
  CloseHandle(release);
}

// The job, the soft mode and the upload file are set directly on the record, in place of a job
// that stopped halfway. ClosePort then has to end the lower job before closing the lower port, and
// to delete the upload file.
TEST_F(MODEL_SUITE(PortClose), ASoftModeLeftOpenIsEndedBeforeThePortCloses) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  LM_PORT_RECORD* r = Record(port);
  ASSERT_TRUE(TryTakePortJob(r));
  r->Streaming = LowerStartDocPort(r, nullptr, 0, 0, nullptr);
  r->SoftMode = 2;
  lstrcpynW(r->UploadPath, u"C:\\Windows\\Temp\\upload.tmp", kLmPathChars);
  // Share mode 0 means the file cannot be deleted while this handle is open, so ClosePort must
  // close it first. The handle belongs to the record from here on, and the test does not close it.
  HANDLE upload = CreateFileW(r->UploadPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(upload, INVALID_HANDLE_VALUE);
  r->UploadFile = upload;
  EXPECT_TRUE(ClosePort(port));
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001", "StartDocPort  0 0", "EndDocPort", "ClosePort"}));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Windows\\Temp\\upload.tmp"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MODEL_SUITE(PortClose), ClosingEmptiesBothPublishedSessionNames) {
  std::u16string printer = testkit::create_test_printer(u"Label Printer");
  ASSERT_FALSE(printer.empty());
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(printer.data(), &h, &all));
  // Both values get a name first, so that finding them empty afterwards is the work of ClosePort.
  for (LPCWSTR value : {u"SessionName", u"WP_SessionName"}) {
    const WCHAR name[] = u"Driver:2026122707000000";
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(value), REG_SZ, (LPBYTE)name, sizeof name), DWORD{ERROR_SUCCESS});
  }
  HANDLE port = Open(u"USB001", printer.c_str());
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(ClosePort(port));
  for (LPCWSTR value : {u"SessionName", u"WP_SessionName"}) {
    BYTE data[64];
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(value), &type, data, sizeof data, &needed), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(type, DWORD{REG_SZ});
    // Two bytes are just the terminator: the values are emptied but stay in place as REG_SZ, and a
    // reader still finds them.
    EXPECT_EQ(needed, 2u);
    EXPECT_EQ(data[0] | data[1], 0);
  }
  ClosePrinter(h);
}

TEST_F(MODEL_SUITE(PortClose), NamesAreReadWholeWhileTheyAreBeingFilled) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  LM_PORT_RECORD* r = Record(port);
  // Each string repeats one letter, so a read that caught a half-finished write would mix a and b
  // or have the wrong length and match neither.
  const std::u16string a(259, u'a'), b(259, u'b');
  std::atomic<bool> stop{false};
  std::thread filler([&] {
    for (int i = 0; !stop; ++i) {
      const std::u16string& v = i % 2 ? a : b;
      for (PortNameField f : {PortNameField::kServerName, PortNameField::kDriverName,
                              PortNameField::kSpoolerServerName, PortNameField::kSpoolerShortName})
        SetPortName(r, f, v.c_str());
    }
  });
  int torn = 0;
  for (int i = 0; i < 5000; ++i) {
    LmPortNames names = ReadPortNames(r);
    for (const WCHAR* n : {names.ServerName, names.DriverName, names.SpoolerServerName, names.SpoolerShortName}) {
      std::u16string s(n);
      // An empty name is allowed, because the reader may come before the first fill.
      if (!s.empty() && s != a && s != b) ++torn;
    }
  }
  stop = true;
  // The filler writes to the record, so it must be joined before the port closes.
  filler.join();
  EXPECT_EQ(torn, 0);
  // A null name empties the field.
  SetPortName(r, PortNameField::kDriverName, nullptr);
  EXPECT_EQ(ReadPortNames(r).DriverName[0], u'\0');
  EXPECT_TRUE(ClosePort(port));
}

}  // namespace
