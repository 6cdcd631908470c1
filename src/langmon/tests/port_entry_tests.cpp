// Opening a port over the lower monitor, pass-through ports, and the forwarding port functions.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsplp.h>

#include <string>
#include <vector>

#include "langmon/monitor_entry.h"
#include "langmon/port_guard.h"
#include "langmon/record_list.h"
#include "lm_test_support.h"

namespace {

using Calls = std::vector<std::string>;

// Each test starts with an initialised monitor and no open ports. monitor_ is itself a record, and
// its NextPort is the head of the list of open ports, which the tests use to see records linked
// and unlinked.
class MODEL_SUITE(PortEntry) : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    monitor_ = Init(TRUE);
    ASSERT_NE(monitor_, nullptr);
  }
  HANDLE monitor_ = nullptr;
};

TEST_F(MODEL_SUITE(PortEntry), OpenBuildsARecordOverTheLowerPort) {
  HANDLE port = Open(u"USB001", u"Label Printer");
  ASSERT_NE(port, nullptr);
  LM_PORT_RECORD* r = Record(port);
  EXPECT_EQ(r->Signature, 0x8940u);
  // The port name is stored right behind the structure in the same allocation: six characters of
  // "USB001" and the terminator make 7. RecordSize therefore varies with the name, and PortName
  // points into the record itself.
  EXPECT_EQ(r->RecordSize, sizeof(LM_PORT_RECORD) + 7 * sizeof(WCHAR));
  EXPECT_EQ(std::u16string(r->PortName), u"USB001");
  EXPECT_EQ(reinterpret_cast<BYTE*>(r->PortName), reinterpret_cast<BYTE*>(r) + sizeof(LM_PORT_RECORD));
  EXPECT_EQ(r->LowerMonitorHandle, lower_.handle());
  // The record holds its own copy of the lower monitor's function table, not a pointer to it.
  EXPECT_EQ(r->LowerMonitor.pfnWritePort, lower_.table()->pfnWritePort);
  EXPECT_EQ(std::u16string(r->PrinterName), u"Label Printer");
  EXPECT_EQ(std::u16string(r->ServerPrinterName), u"Label Printer");
  EXPECT_EQ(std::u16string(r->ServerPortName), u"USB001");
  EXPECT_EQ(r->PassThrough, 0u);
  EXPECT_EQ(r->Closing, 0u);
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001"}));
  EXPECT_EQ(Record(monitor_)->NextPort, r);
  EXPECT_TRUE(ClosePort(port));
  EXPECT_EQ(Record(monitor_)->NextPort, nullptr);
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001", "ClosePort"}));
}

TEST_F(MODEL_SUITE(PortEntry), OpenRefusesMissingArgumentsAndKeepsTheLowerMonitorsError) {
  // The handle starts as a non-null value so that the null check below proves the failing call
  // cleared it.
  HANDLE port = reinterpret_cast<HANDLE>(1);
  SetLastError(0);
  EXPECT_FALSE(OpenPortEx(monitor_, lower_.handle(), nullptr, nullptr, &port, lower_.table()));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  SetLastError(0);
  EXPECT_FALSE(OpenPortEx(monitor_, lower_.handle(), const_cast<LPWSTR>(u"USB001"), nullptr, &port, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(port, nullptr);
  port = reinterpret_cast<HANDLE>(1);
  SetLastError(0);
  EXPECT_FALSE(OpenPortEx(monitor_, lower_.handle(), const_cast<LPWSTR>(u""), nullptr, &port, lower_.table()));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(port, nullptr);
  // All three calls were turned down before the lower monitor was asked.
  EXPECT_TRUE(lower_.calls().empty());

  // Here the arguments are good and the lower monitor itself fails. Its error has to survive the
  // clean-up that takes the new record off the list and reach the caller unchanged.
  lower_.openPortError = ERROR_FILE_NOT_FOUND;
  SetLastError(0);
  EXPECT_EQ(Open(u"USB009"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(Record(monitor_)->NextPort, nullptr);  // unlinked again
}

TEST_F(MODEL_SUITE(PortEntry), OpeningOnePortTwiceGivesTwoRecords) {
  HANDLE first = Open(u"USB001");
  HANDLE second = Open(u"USB001");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The lookup ignores case and, with two records of the same name, finds the one opened first.
  // Closing that one leaves the other to be found, so each handle has its own record and its own
  // lifetime.
  EXPECT_EQ(FindPortRecord(nullptr, u"usb001"), Record(first));
  EXPECT_TRUE(ClosePort(first));
  EXPECT_EQ(FindPortRecord(nullptr, u"USB001"), Record(second));
  EXPECT_TRUE(ClosePort(second));
  SetLastError(0);
  EXPECT_EQ(FindPortRecord(nullptr, u"USB001"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_UNKNOWN_PORT});
}

TEST_F(MODEL_SUITE(PortEntry), APassThroughPortForwardsEverythingAndRunsNoServers) {
  // A name that starts with two backslashes makes this a pass-through port. The record is still
  // built and linked, but it gets no request thread and keeps no job state of its own.
  HANDLE port = Open(u"\\\\SERVER\\Labels", u"Label Printer");
  ASSERT_NE(port, nullptr);
  LM_PORT_RECORD* r = Record(port);
  EXPECT_EQ(r->PassThrough, 1u);
  EXPECT_EQ(r->RequestThread, nullptr);
  EXPECT_EQ(r->ServerPrinterName[0], u'\0');  // no servers are published for it
  EXPECT_EQ(std::u16string(r->PrinterName), u"Label Printer");
  BYTE data[4] = {1, 2, 3, 4};
  DWORD n = 0;
  EXPECT_TRUE(WritePort(port, data, 4, &n));  // outside a job too
  EXPECT_EQ(n, 4u);
  BYTE in[8] = {};
  EXPECT_TRUE(ReadPort(port, in, 8, &n));
  EXPECT_EQ(n, 3u);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Doc"), nullptr, nullptr};
  EXPECT_TRUE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, reinterpret_cast<LPBYTE>(&doc)));
  // A second start without an end in between is forwarded too, where a normal port would answer
  // ERROR_BUSY.
  EXPECT_TRUE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_TRUE(EndDocPort(port));
  EXPECT_TRUE(ClosePort(port));
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort \\\\SERVER\\Labels", "WritePort 4", "ReadPort 8",
                                   "StartDocPort Label Printer 0 1", "StartDocPort Label Printer 0 1", "EndDocPort",
                                   "ClosePort"}));
  EXPECT_EQ(lower_.written(), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(MODEL_SUITE(PortEntry), ReadPortOfANormalPortWorksOnlyInsideAPortJob) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  BYTE in[8] = {};
  // A normal port checks for a job before it forwards the read, so outside one the lower monitor
  // sees nothing. The same call works between StartDocPort and EndDocPort and is refused again
  // afterwards.
  DWORD n = 99;
  SetLastError(0);
  EXPECT_FALSE(ReadPort(port, in, 8, &n));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_FALSE(lower_.called("ReadPort"));
  ASSERT_TRUE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, nullptr));
  EXPECT_TRUE(ReadPort(port, in, 8, &n));
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(in[0], 0x11);
  ASSERT_TRUE(EndDocPort(port));
  SetLastError(0);
  EXPECT_FALSE(ReadPort(port, in, 8, &n));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_TRUE(ClosePort(port));
}

TEST_F(MODEL_SUITE(PortEntry), BadHandlesAndBuffersAreRefusedWithoutTouchingTheLowerMonitor) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  // A job is opened first because reading outside one fails with the same error code; without it
  // the refusals below would not show that the handle or the buffer was the cause.
  ASSERT_TRUE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, nullptr));
  // An all-zero record has a Signature of 0 where an open port has 0x8940. The monitor's handle is
  // a real record but not a port, and is refused as well.
  LM_PORT_RECORD forged{};
  BYTE data[4] = {};
  DWORD n = 0;
  struct Case { HANDLE port; LPBYTE buffer; DWORD size; };
  for (Case c : {Case{nullptr, data, 4}, Case{&forged, data, 4}, Case{monitor_, data, 4}, Case{port, nullptr, 4},
                 Case{port, data, 0}}) {
    SetLastError(0);
    EXPECT_FALSE(WritePort(c.port, c.buffer, c.size, &n));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    SetLastError(0);
    EXPECT_FALSE(ReadPort(c.port, c.buffer, c.size, &n));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  }
  // The casts give the list one element type, HANDLE.
  for (HANDLE bad : {static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&forged), monitor_}) {
    SetLastError(0);
    EXPECT_FALSE(ClosePort(bad));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_FALSE(StartDocPort(bad, nullptr, 0, 1, nullptr));
    EXPECT_FALSE(EndDocPort(bad));
  }
  EXPECT_FALSE(lower_.called("WritePort"));
  EXPECT_FALSE(lower_.called("ReadPort"));
  EXPECT_TRUE(EndDocPort(port));
  EXPECT_TRUE(ClosePort(port));
}

TEST_F(MODEL_SUITE(PortEntry), GetPrinterDataFromPortFailsForEveryRequest) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  WCHAR out[16] = {};
  DWORD n = 0;
  // The result does not depend on the control code: 0 and the other three values fail alike, and
  // none is passed on to the lower monitor.
  for (DWORD control : {0u, 0x220030u, 0x22003Cu, 0x220040u}) {
    SetLastError(0);
    EXPECT_FALSE(GetPrinterDataFromPort(port, control, nullptr, nullptr, 0, out, sizeof out, &n));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  }
  EXPECT_FALSE(lower_.called("GetPrinterDataFromPort"));
  EXPECT_TRUE(ClosePort(port));
}

TEST_F(MODEL_SUITE(PortEntry), BidiGoesToTheLowerMonitorOrAnswersSuccessWithoutOne) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(SendRecvBidiDataFromPort(port, 0, u"Get", nullptr, nullptr), 0x1234u);
  // This clears the entry in the port's own copy of the table, so the lower monitor and other
  // ports are not affected.
  Record(port)->LowerMonitor.pfnSendRecvBidiDataFromPort = nullptr;
  EXPECT_EQ(SendRecvBidiDataFromPort(port, 0, u"Get", nullptr, nullptr), 0u);
  // The function returns its error code directly and does not go through SetLastError, so 0 is
  // success.
  EXPECT_EQ(SendRecvBidiDataFromPort(nullptr, 0, u"Get", nullptr, nullptr), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_TRUE(ClosePort(port));
}

// The port accepts one job at a time. The second start has to be refused before any name is
// stored, or the running job would lose its document name, and it must not reach the lower
// monitor: the call list at the end has a single StartDocPort.
TEST_F(MODEL_SUITE(PortEntry), AJobHoldsThePortAndOpensTheLowerJobWithLongTimeouts) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"Two labels"), nullptr, nullptr};
  ASSERT_TRUE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_TRUE(HasPortJob(Record(port)));
  EXPECT_EQ(std::u16string(Record(port)->DocumentName), u"Two labels");
  EXPECT_EQ(Record(port)->InJob, 1u);
  // The timeouts are set after the lower job has started, as the call order below shows.
  COMMTIMEOUTS t = lower_.lastTimeouts();
  EXPECT_EQ(t.ReadIntervalTimeout, 100000u);
  EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 100000u);
  EXPECT_EQ(t.ReadTotalTimeoutConstant, 100000u);
  EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 100000u);
  EXPECT_EQ(t.WriteTotalTimeoutConstant, 100000u);
  SetLastError(0);
  EXPECT_FALSE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BUSY});
  EXPECT_EQ(std::u16string(Record(port)->DocumentName), u"Two labels");  // the running job's names stay
  EXPECT_TRUE(EndDocPort(port));
  EXPECT_FALSE(HasPortJob(Record(port)));
  SetLastError(0);
  // This surplus call is not forwarded either; the list below has one EndDocPort.
  EXPECT_TRUE(EndDocPort(port));  // no job open: reported, not failed
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_TRUE(ClosePort(port));
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001", "StartDocPort Label Printer 0 1", "SetPortTimeOuts",
                                   "EndDocPort", "ClosePort"}));
}

TEST_F(MODEL_SUITE(PortEntry), AJobWhoseLowerStartFailedIsTakenAndDropped) {
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  // The lower monitor refuses the job, but StartDocPort still returns TRUE and marks the job as
  // cancelled. The caller can then send all its data and finish normally while nothing is printed.
  lower_.startDocResult = FALSE;
  EXPECT_TRUE(StartDocPort(port, const_cast<LPWSTR>(u"Label Printer"), 0, 1, nullptr));
  EXPECT_EQ(Record(port)->UserCancelled, 1u);
  // This machine runs no status monitor either: the port's own message stays, it is the job's cause.
  EXPECT_EQ(Record(port)->ErrorMessageId, kModelA ? 1100u : 1101u);
  BYTE data[10] = {};
  DWORD n = 0;
  // All 10 bytes are reported as written although none reach the lower port.
  EXPECT_TRUE(WritePort(port, data, 10, &n));
  EXPECT_EQ(n, 10u);
  EXPECT_TRUE(EndDocPort(port));
  EXPECT_TRUE(ClosePort(port));
  // The lower job never opened, so no timeouts are set and no EndDocPort is sent for it.
  EXPECT_EQ(lower_.calls(), (Calls{"OpenPort USB001", "StartDocPort Label Printer 0 1", "ClosePort"}));

  // The lower start still fails here, and only the port name differs. The name selects message
  // 1102, which is the same for both models, unlike the one for USB001.
  HANDLE bt = Open(u"BT_Labels");
  ASSERT_NE(bt, nullptr);
  EXPECT_TRUE(StartDocPort(bt, const_cast<LPWSTR>(u"Label Printer"), 0, 1, nullptr));
  EXPECT_EQ(Record(bt)->UserCancelled, 1u);
  EXPECT_EQ(Record(bt)->ErrorMessageId, 1102u);
  EXPECT_TRUE(EndDocPort(bt));
  EXPECT_TRUE(ClosePort(bt));
}

}  // namespace
