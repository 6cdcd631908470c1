// orbtcpmon.dll ("ORBELL TCP/IP Port") loaded as the spooler loads it: ports made through Xcv, kept in
// its registry key, and a real orbell-printer answering on the machine's network at 192.168.10.20:9100.
#include <gtest/gtest.h>
#include <winplat/control.h>
#include <winsplp.h>

#include <cstring>

#include "monitor_host.h"
#include "printer_process.h"
#include "test_stream.h"
#include "testkit/machine_test.h"
#include "testkit/monitor_registry.h"

namespace {

using sim_test::Bytes;

constexpr char16_t kMonitor[] = u"ORBELL TCP/IP Port";
// A start value no request is expected to answer, so an unwritten count shows up.
constexpr DWORD kSentinelNeeded = 0xDEADBEEF;
constexpr char16_t kPortsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ORBELL TCP/IP Port\\Ports";

// Copies the text without a terminator and without a bounds check: the record must be zeroed
// beforehand and the text must fit its field. The offset counts bytes, not characters.
void PutField(Bytes& record, size_t at, std::u16string_view text) {
  std::memcpy(record.data() + at, text.data(), text.size() * sizeof(char16_t));
}

// The installer's record: monitor name, address, product, device, kind 2 (found), local address.
Bytes PortRecord(std::u16string_view address) {
  // The monitor takes exactly 388 bytes; 387 and 389 are refused below. The first four texts start
  // 64 bytes apart, which leaves each 31 characters and a zero. The kind is at 256 and the local
  // address at 260.
  Bytes r(388, 0);
  PutField(r, 0, kMonitor);
  PutField(r, 64, address);
  PutField(r, 128, u"VT-M3100");
  PutField(r, 192, u"ORB-0042");
  r[256] = 2;
  PutField(r, 260, u"192.168.10.2");
  return r;
}

Bytes StatusSizeRecord(std::u16string_view port, DWORD size) {
  // A port name in 64 bytes, followed by the status size as a 4-byte number: 68 in all.
  Bytes r(68, 0);
  PutField(r, 0, port);
  std::memcpy(r.data() + 64, &size, 4);
  return r;
}

// Loads the monitor afresh for each test and keeps one Xcv handle with the right to administer,
// which the requests use unless a test passes its own. The printer is started by the tests that
// need one.
class TcpipMonitor : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(host_.Load(TCPIP_MONITOR_DLL, kMonitor, &error)) << error;
    ASSERT_TRUE(host_.fn().pfnXcvOpenPort(host_.monitor(), u"", SERVER_ACCESS_ADMINISTER, &xcv_));
  }
  void TearDown() override {
    // The handle has to be closed here, while the library is still loaded; host_ unloads it when
    // the fixture is destroyed. After a failed Load the handle is null and the missing function
    // table is not touched.
    if (xcv_) host_.fn().pfnXcvClosePort(xcv_);
    // A fault armed but not used up would otherwise hit a later test.
    winplat::ClearFaults();
    MachineTest::TearDown();
  }
  void StartPrinter(const char* model) {
    std::string error;
    ASSERT_TRUE(printer_.Start({"--model", model, "--tcp", "9100", "--address", "192.168.10.20"}, &error)) << error;
  }
  DWORD Xcv(const char16_t* request, Bytes in, Bytes* out, DWORD outSize, DWORD* needed, HANDLE xcv = nullptr) {
    // Filled with 0xCC and not zeros, so that a terminator or a zero found in the answer was
    // written by the monitor.
    out->assign(outSize, 0xCC);
    return host_.fn().pfnXcvDataPort(xcv ? xcv : xcv_, request, in.data(), static_cast<DWORD>(in.size()),
                                     out->data(), outSize, needed);
  }
  // "AddPortPlus": the new port's name, or "" when it failed.
  std::u16string AddPort(std::u16string_view address) {
    Bytes out;
    DWORD needed = 0;
    // The answer has a fixed size of 64 bytes whatever the name's length; the name ends at its
    // first zero.
    if (Xcv(u"AddPortPlus", PortRecord(address), &out, 64, &needed) != ERROR_SUCCESS) return u"";
    EXPECT_EQ(needed, 64u);
    return std::u16string(reinterpret_cast<const char16_t*>(out.data()));
  }
  // Opening needs the port to exist, not the printer: a port to an address where nothing listens
  // opens too, and fails at StartDoc.
  HANDLE Open(const std::u16string& name) {
    HANDLE port = nullptr;
    EXPECT_TRUE(host_.fn().pfnOpenPort(host_.monitor(), const_cast<LPWSTR>(name.c_str()), &port)) << GetLastError();
    return port;
  }
  // Returns the result instead of asserting it, because some tests expect the start to fail.
  BOOL StartDoc(HANDLE port) {
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Label1"), nullptr, const_cast<LPWSTR>(u"RAW")};
    return host_.fn().pfnStartDocPort(port, const_cast<LPWSTR>(u"Orbell"), 7, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  // Asks for the status with room for 78 bytes and returns how many came. The buffers are passed
  // as LPWSTR because the function's type demands it, but they hold bytes and their sizes are in
  // bytes.
  DWORD StatusBytes(HANDLE port) {
    BYTE in[3] = {1, 0, 0}, out[78] = {};
    DWORD returned = 0;
    EXPECT_TRUE(host_.fn().pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr,
                                                     reinterpret_cast<LPWSTR>(in), 3, reinterpret_cast<LPWSTR>(out),
                                                     78, &returned))
        << GetLastError();
    return returned;
  }

  ports_test::MonitorHost host_;
  HANDLE xcv_ = nullptr;
  sim_test::PrinterProcess printer_;
};

// Follows two ports to the same address through making, listing, the registry and deletion. The
// second gets the suffix "_2", and the two are then told apart by name alone.
TEST_F(TcpipMonitor, AddPortPlusMakesAPortThatEnumPortsLists) {
  EXPECT_EQ(AddPort(u"192.168.10.20"), u"TCP_192.168.10.20");
  EXPECT_EQ(host_.Ports(2),
            (std::vector<std::u16string>{u"TCP_192.168.10.20|ORBELL TCP/IP Port|ORBELL TCP/IP printer port"}));
  EXPECT_EQ(AddPort(u"192.168.10.20"), u"TCP_192.168.10.20_2") << "a second port, not the first one taken over";

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kPortsKey) + u"\\TCP_192.168.10.20").c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  char16_t address[32] = {};
  DWORD type = 0, bytes = sizeof address;
  EXPECT_EQ(RegQueryValueExW(key, u"Address", nullptr, &type, reinterpret_cast<BYTE*>(address), &bytes), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(address), u"192.168.10.20");
  DWORD number = 0;
  // The query before left the address's length in bytes, so it is set again to the size of the
  // number.
  bytes = sizeof number;
  EXPECT_EQ(RegQueryValueExW(key, u"PortNumber", nullptr, &type, reinterpret_cast<BYTE*>(&number), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(number, 9100u);
  RegCloseKey(key);

  // The fault is tied to one port's name, so the other port must still be listed.
  winplat::FailNext("orbtcpmon!EnumPorts:TCP_192.168.10.20", ERROR_GEN_FAILURE);
  EXPECT_EQ(host_.Ports(1), (std::vector<std::u16string>{u"TCP_192.168.10.20_2"})) << "left out once";

  EXPECT_TRUE(host_.fn().pfnDeletePort(host_.monitor(), nullptr, nullptr, const_cast<LPWSTR>(u"TCP_192.168.10.20_2")));
  EXPECT_EQ(host_.Ports(1), (std::vector<std::u16string>{u"TCP_192.168.10.20"}));
  SetLastError(0);
  // The second deletion of the same name must fail: the port is gone, and the call says so instead
  // of succeeding quietly.
  EXPECT_FALSE(host_.fn().pfnDeletePort(host_.monitor(), nullptr, nullptr, const_cast<LPWSTR>(u"TCP_192.168.10.20_2")));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
}

// Each case breaks one rule of a request and names the status expected for it. The end of the test
// checks that none of the refused requests left a port behind.
TEST_F(TcpipMonitor, XcvRefusesBadRequests) {
  Bytes unterminated = PortRecord(u"192.168.10.20");
  // Puts '1' in the low byte of all 32 characters of the address field; the high bytes are already
  // zero. The field is then full and has no terminating zero.
  for (size_t i = 64; i < 128; i += 2) unterminated[i] = '1';
  struct Case {
    const char* what;
    const char16_t* request;
    Bytes in;
    DWORD outSize, status;
  } cases[] = {
      {"short record", u"AddPortPlus", Bytes(387, 0), 64, ERROR_INVALID_PARAMETER},
      {"long record", u"AddPortPlus", Bytes(389, 0), 64, ERROR_INVALID_PARAMETER},
      {"unterminated address", u"AddPortPlus", unterminated, 64, ERROR_INVALID_PARAMETER},
      {"three fields", u"AddPortPlus", PortRecord(u"192.168.10"), 64, ERROR_INVALID_PARAMETER},
      {"field over 255", u"AddPortPlus", PortRecord(u"192.168.10.256"), 64, ERROR_INVALID_PARAMETER},
      {"a name", u"AddPortPlus", PortRecord(u"printer.local"), 64, ERROR_INVALID_PARAMETER},
      {"output one short", u"AddPortPlus", PortRecord(u"192.168.10.20"), 63, ERROR_INSUFFICIENT_BUFFER},
      {"status size record short", u"SetKxStatusSize", Bytes(67, 0), 0, ERROR_INVALID_PARAMETER},
      {"status size of an unknown port", u"SetKxStatusSize", StatusSizeRecord(u"TCP_1.2.3.4", 78), 0,
       ERROR_UNKNOWN_PORT},
      {"unknown request", u"AddPortPlusBT", Bytes(712, 0), 64, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    Bytes out;
    DWORD needed = kSentinelNeeded;
    EXPECT_EQ(Xcv(c.request, c.in, &out, c.outSize, &needed), c.status) << c.what;
    // The needed size is checked just for the short output: 63 bytes are offered and 64 asked for.
    if (c.status == ERROR_INSUFFICIENT_BUFFER) {
      EXPECT_EQ(needed, 64u) << c.what;
    }
  }
  // Making ports takes the right to administer the server.
  HANDLE reader = nullptr;
  // A handle with the right to enumerate opens without trouble; the refusal comes with the
  // request. The record is a good one, so the missing right is the sole reason for the failure.
  ASSERT_TRUE(host_.fn().pfnXcvOpenPort(host_.monitor(), u"", SERVER_ACCESS_ENUMERATE, &reader));
  Bytes out;
  DWORD needed = 0;
  EXPECT_EQ(Xcv(u"AddPortPlus", PortRecord(u"192.168.10.20"), &out, 64, &needed, reader), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(host_.fn().pfnXcvClosePort(reader));
  EXPECT_TRUE(host_.Ports(1).empty());
}

// Calls the start function again with records that are each wrong in one way: a size one byte
// short, no registry calls, and a registry call table 8 bytes short. Every one must give a null
// table and ERROR_INVALID_PARAMETER.
TEST_F(TcpipMonitor, StartsOnlyWithAWholeStartRecord) {
  MONITORINIT init{sizeof(MONITORINIT), nullptr, nullptr, const_cast<PMONITORREG>(&testkit::monitor_registry_calls()),
                   TRUE, nullptr};
  HANDLE monitor = nullptr;
  MONITORINIT shortRecord = init;
  shortRecord.cbSize = sizeof(MONITORINIT) - 1;
  MONITORINIT noRegistry = init;
  noRegistry.pMonitorReg = nullptr;
  MONITORREG shortCalls = testkit::monitor_registry_calls();
  shortCalls.cbSize = sizeof(MONITORREG) - 8;
  MONITORINIT oldCalls = init;
  oldCalls.pMonitorReg = &shortCalls;
  for (MONITORINIT* bad : {&shortRecord, &noRegistry, &oldCalls}) {
    SetLastError(0);
    EXPECT_EQ(host_.entry()(bad, &monitor), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  // For a null record or a null place for the monitor handle, the null result is checked but not
  // the error code.
  EXPECT_EQ(host_.entry()(nullptr, &monitor), nullptr);
  EXPECT_EQ(host_.entry()(&init, nullptr), nullptr);
}

TEST_F(TcpipMonitor, TwoLabelJobOverTcpAndThePrintersAnswer) {
  StartPrinter("A");
  HANDLE port = Open(AddPort(u"192.168.10.20"));
  // Milliseconds, long enough that no time-out should cut this job short.
  COMMTIMEOUTS t{100000, 100000, 100000, 100000, 100000};
  ASSERT_TRUE(host_.fn().pfnSetPortTimeOuts(port, &t, 0));
  ASSERT_TRUE(StartDoc(port)) << GetLastError();
  Bytes job = sim_test::TwoLabelJob(sim::Model::kA);
  // Moves on by what the monitor took, not by what was offered, because a successful write may be
  // a short one.
  for (size_t at = 0; at < job.size();) {
    DWORD n = static_cast<DWORD>(std::min<size_t>(4096, job.size() - at)), written = 0;
    ASSERT_TRUE(host_.fn().pfnWritePort(port, job.data() + at, n, &written)) << GetLastError();
    at += written;
  }
  Bytes answer;
  // TCP keeps no message boundaries, so the 78 bytes may arrive in pieces. They are collected over
  // at most ten reads, which stops the loop if the answer never becomes complete.
  for (int reads = 0; answer.size() < 78 && reads < 10; ++reads) {
    BYTE piece[128];
    DWORD read = 0;
    ASSERT_TRUE(host_.fn().pfnReadPort(port, piece, sizeof piece, &read)) << GetLastError();
    answer.insert(answer.end(), piece, piece + read);
  }
  ASSERT_EQ(answer.size(), 78u) << "the status block at the job's end";
  // The label count is two bytes, high byte first: 0 * 256 + 2 = 2.
  EXPECT_EQ(answer[12] * 256 + answer[13], 2);
  // The port's own document is not another connection's to its status reads.
  BYTE in[3] = {1, 0, 0}, status[78] = {};
  DWORD returned = 0;
  ASSERT_TRUE(host_.fn().pfnGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr,
                                                   reinterpret_cast<LPWSTR>(in), 3, reinterpret_cast<LPWSTR>(status),
                                                   78, &returned));
  EXPECT_EQ(status[1], 2) << "the run coming to rest, not 1 (in use by another connection)";
  ASSERT_TRUE(host_.fn().pfnEndDocPort(port));
  EXPECT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();
  EXPECT_TRUE(host_.fn().pfnClosePort(port));
}

// A new port hands out 24 status bytes although the caller has room for 78. The request raises
// that for the port by name, and the handle opened earlier must follow.
TEST_F(TcpipMonitor, SetKxStatusSizeGivesTheWholeStatusBlock) {
  StartPrinter("A");
  std::u16string name = AddPort(u"192.168.10.20");
  HANDLE port = Open(name);
  EXPECT_EQ(StatusBytes(port), 24u) << "until told";
  Bytes out;
  DWORD needed = 0;
  EXPECT_EQ(Xcv(u"SetKxStatusSize", StatusSizeRecord(name, 78), &out, 0, &needed), ERROR_SUCCESS);
  EXPECT_EQ(StatusBytes(port), 78u) << "the port already open sees it";
  // A size of 0 is refused and must leave the 78 set before in place.
  EXPECT_EQ(Xcv(u"SetKxStatusSize", StatusSizeRecord(name, 0), &out, 0, &needed), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(StatusBytes(port), 78u);
  EXPECT_TRUE(host_.fn().pfnClosePort(port));
}

TEST_F(TcpipMonitor, ShortWritesFailuresAndNoPrinter) {
  StartPrinter("B");
  HANDLE port = Open(AddPort(u"192.168.10.20"));
  ASSERT_TRUE(StartDoc(port));
  Bytes job = sim_test::TwoLabelJob(sim::Model::kB);
  DWORD written = 0;
  // The write succeeds with 10 of the 100 bytes taken, which is why the next one starts at offset
  // 10.
  winplat::ShortWriteNext("orbtcpmon!WritePort", 10);
  ASSERT_TRUE(host_.fn().pfnWritePort(port, job.data(), 100, &written));
  EXPECT_EQ(written, 10u);
  winplat::FailNext("orbtcpmon!WritePort", ERROR_TIMEOUT);
  EXPECT_FALSE(host_.fn().pfnWritePort(port, job.data() + 10, 100, &written));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  ASSERT_TRUE(host_.fn().pfnEndDocPort(port));
  BYTE piece[8];
  DWORD read = 0;
  // Reads go over the document's connection, so after EndDocPort there is nothing to read from and
  // the call fails instead of returning zero bytes.
  EXPECT_FALSE(host_.fn().pfnReadPort(port, piece, sizeof piece, &read)) << "no document, no answers";
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(host_.fn().pfnClosePort(port));

  HANDLE nowhere = Open(AddPort(u"192.168.10.99"));
  EXPECT_FALSE(StartDoc(nowhere));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(host_.fn().pfnClosePort(nowhere));
  HANDLE unknown = nullptr;
  // This name was never added, so unlike the port above it already fails to open.
  EXPECT_FALSE(host_.fn().pfnOpenPort(host_.monitor(), const_cast<LPWSTR>(u"TCP_10.0.0.1"), &unknown));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
}

}  // namespace
