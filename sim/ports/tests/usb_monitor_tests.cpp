// usbmon.dll loaded as the spooler loads it, against a real orbell-printer serving the device channels.
#include <gtest/gtest.h>
#include <winplat/control.h>
#include <winsplp.h>

#include <thread>

#include "monitor_host.h"
#include "printer_process.h"
#include "test_stream.h"
#include "testkit/machine_test.h"

namespace {

using sim_test::Bytes;

// Put into counts and the last error before a call, so that a value the monitor did not write is
// noticed.
constexpr DWORD kSentinel = 0xDEADBEEF;

// Loads the monitor for each test but leaves the printer to the test, because the device channels,
// the buffer and the print time differ from one to the next.
class UsbMonitor : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::string error;
    ASSERT_TRUE(host_.Load(USB_MONITOR_DLL, u"USB Monitor", &error)) << error;
  }
  void TearDown() override {
    winplat::ClearFaults();
    MachineTest::TearDown();
  }
  void StartPrinter(std::vector<std::string> args) {
    std::string error;
    ASSERT_TRUE(printer_.Start(args, &error)) << error;
  }
  HANDLE Open(const char16_t* name) {
    HANDLE port = nullptr;
    EXPECT_TRUE(host_.fn().pfnOpenPort(host_.monitor(), const_cast<LPWSTR>(name), &port)) << GetLastError();
    return port;
  }
  BOOL StartDoc(HANDLE port) {
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Label1"), nullptr, const_cast<LPWSTR>(u"RAW")};
    return host_.fn().pfnStartDocPort(port, const_cast<LPWSTR>(u"Orbell"), 7, 1, reinterpret_cast<LPBYTE>(&doc));
  }
  // The five numbers are in milliseconds: read interval, read per byte, read constant, write per
  // byte, write constant. A total time-out is the per-byte value times the bytes asked for, plus
  // the constant.
  void SetTimeouts(HANDLE port, COMMTIMEOUTS t) { ASSERT_TRUE(host_.fn().pfnSetPortTimeOuts(port, &t, 0)); }
  // Writes as a language monitor does: pieces of at most 4096 bytes, the rest sent again.
  bool WriteAll(HANDLE port, const Bytes& data) {
    // A write that succeeds with 0 bytes leaves the position as it was, so the same piece is
    // offered again. The loop ends when everything is taken or a write fails.
    for (size_t at = 0; at < data.size();) {
      DWORD n = static_cast<DWORD>(std::min<size_t>(4096, data.size() - at)), written = 0;
      if (!host_.fn().pfnWritePort(port, const_cast<BYTE*>(data.data() + at), n, &written)) return false;
      at += written;
    }
    return true;
  }
  // On success the output is cut to the bytes returned, so its size is part of what callers can
  // check. On failure it keeps the full size asked for.
  BOOL Control(HANDLE port, DWORD code, Bytes in, Bytes* out, DWORD outSize) {
    out->assign(outSize, 0);
    DWORD returned = kSentinel;
    BOOL ok = host_.fn().pfnGetPrinterDataFromPort(port, code, nullptr, reinterpret_cast<LPWSTR>(in.data()),
                                                   static_cast<DWORD>(in.size()),
                                                   reinterpret_cast<LPWSTR>(out->data()), outSize, &returned);
    if (ok) out->resize(returned);
    return ok;
  }

  ports_test::MonitorHost host_;
  sim_test::PrinterProcess printer_;
};

// The channels are given out of order and with an LPT1 among them; the listing must be sorted and
// hold the USB ports alone.
TEST_F(UsbMonitor, ListsThePortsOfThePrintersDeviceChannels) {
  StartPrinter({"--model", "A", "--device", "USB002", "--device", "USB001", "--device", "LPT1"});
  EXPECT_EQ(host_.Ports(1), (std::vector<std::u16string>{u"USB001", u"USB002"}));
  EXPECT_EQ(host_.Ports(2)[0], u"USB001|USB Monitor|USB printer port");

  winplat::FailNext("usbmon!EnumPorts:USB002", ERROR_GEN_FAILURE);
  EXPECT_EQ(host_.Ports(1), (std::vector<std::u16string>{u"USB001"})) << "left out once";
  EXPECT_EQ(host_.Ports(1).size(), 2u);
  // The same switch in machine.ini, as a monitor in the spooler's process reads it: error, after, times.
  winplat::SetMachineSetting("faults", "usbmon!EnumPorts:USB001", "31,0,1");
  EXPECT_EQ(host_.Ports(1), (std::vector<std::u16string>{u"USB002"}));
  EXPECT_EQ(host_.Ports(1).size(), 2u);

  // Size queries: one byte short, exact, one over.
  DWORD needed = 0, returned = kSentinel;
  EXPECT_FALSE(host_.fn().pfnEnumPorts(host_.monitor(), nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Two structures and their texts with terminators: "USB001" takes 7 characters, "USB Monitor" 12
  // and "USB printer port" 17. That is 36 characters or 72 bytes a port, 144 for both.
  EXPECT_EQ(needed, 2 * sizeof(PORT_INFO_2W) + 2 * (7 + 12 + 17) * sizeof(char16_t));
  std::vector<BYTE> buffer(needed + 1);
  // The three sizes are fixed when the list is built, so the calls writing to needed do not change
  // them. A buffer one byte short must fail and report 0 ports, not a partial list.
  for (DWORD size : {needed - 1, needed, needed + 1}) {
    SetLastError(kSentinel);
    BOOL ok = host_.fn().pfnEnumPorts(host_.monitor(), nullptr, 2, buffer.data(), size, &needed, &returned);
    EXPECT_EQ(ok, size >= needed) << size;
    EXPECT_EQ(returned, ok ? 2u : 0u);
    if (ok) {
      auto* first = reinterpret_cast<PORT_INFO_2W*>(buffer.data());
      EXPECT_EQ(std::u16string(first->pPortName), u"USB001");
      EXPECT_EQ(reinterpret_cast<uintptr_t>(first->pDescription) % 2, 0u) << "texts on even addresses";
    }
    if (!ok) {
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
  }
  // The buffer is large enough here, so the level must be what is refused.
  EXPECT_FALSE(host_.fn().pfnEnumPorts(host_.monitor(), nullptr, 3, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// Sends a whole job through one document and checks both ends: the labels the printer made and the
// status it sends back. That answer is still there to read after EndDocPort.
TEST_F(UsbMonitor, TwoLabelJobReachesThePrinter) {
  StartPrinter({"--model", "A", "--device", "USB001"});
  HANDLE port = Open(u"USB001");
  SetTimeouts(port, {100000, 100000, 100000, 100000, 100000});
  ASSERT_TRUE(StartDoc(port)) << GetLastError();
  ASSERT_TRUE(WriteAll(port, sim_test::TwoLabelJob(sim::Model::kA))) << GetLastError();
  ASSERT_TRUE(host_.fn().pfnEndDocPort(port));
  ASSERT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();

  // The printer's answer at the job's end: its status block with the two labels counted.
  BYTE answer[128] = {};
  DWORD read = 0;
  ASSERT_TRUE(host_.fn().pfnReadPort(port, answer, sizeof answer, &read));
  ASSERT_EQ(read, 78u);
  // High byte first: 0 * 256 + 2 gives the 2 labels.
  EXPECT_EQ(answer[12] * 256 + answer[13], 2);
  EXPECT_TRUE(host_.fn().pfnClosePort(port));
}

// Runs the control code test once for each printer model, as the two differ in the length of their
// status.
class UsbControlCodes : public UsbMonitor, public testing::WithParamInterface<const char*> {};

TEST_P(UsbControlCodes, AreAnsweredByThePrinter) {
  bool modelA = std::string(GetParam()) == "A";
  StartPrinter({"--model", GetParam(), "--device", "USB001"});
  HANDLE port = Open(u"USB001");
  Bytes out;
  ASSERT_TRUE(Control(port, IOCTL_USBPRINT_GET_LPT_STATUS, {0, 0, 0}, &out, 1)) << GetLastError();
  EXPECT_EQ(out, Bytes{0x18});
  ASSERT_TRUE(Control(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, {1, 0, 0}, &out, 78));
  // Both models are offered 78 bytes. A fills them, while B answers 24, so the returned count must
  // be the real length and not the room given.
  ASSERT_EQ(out.size(), modelA ? 78u : 24u);
  EXPECT_EQ(out[3], 5) << "24 mm tape";
  EXPECT_EQ(out[23], 1);
  if (modelA) {
    // Four bytes, high byte first: 0, 1, 0, 0 is 1 * 65536.
    EXPECT_EQ(Bytes(out.begin() + 25, out.begin() + 29), (Bytes{0, 1, 0, 0})) << "65536 bytes free";
  }
  // Room for 3 bytes, but the answer has 2; Control has cut the output to that.
  ASSERT_TRUE(Control(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, {4, 0, 0}, &out, 3));
  EXPECT_EQ(out, (Bytes{4, 0}));
  ASSERT_TRUE(Control(port, IOCTL_USBPRINT_SOFT_RESET, {}, &out, 0));
  EXPECT_TRUE(out.empty());

  struct Bad {
    DWORD code;
    Bytes in;
    DWORD outSize, error;
  } bad[] = {
      {0x220044, {0, 0, 0}, 4, ERROR_INVALID_FUNCTION},
      {IOCTL_USBPRINT_VENDOR_GET_COMMAND, {1, 0}, 78, ERROR_INVALID_PARAMETER},
      {IOCTL_USBPRINT_VENDOR_GET_COMMAND, {9, 0, 0}, 78, ERROR_BAD_COMMAND},
      {IOCTL_USBPRINT_GET_LPT_STATUS, {0, 0, 0}, 0, ERROR_INSUFFICIENT_BUFFER},
  };
  // Each entry has its own error: a control code the monitor does not know, a command of two
  // bytes, a command the printer does not know, and no room for the answer. The last error is
  // reset each time so that the one before cannot pass for it.
  for (const Bad& b : bad) {
    SetLastError(kSentinel);
    EXPECT_FALSE(Control(port, b.code, b.in, &out, b.outSize)) << std::hex << b.code;
    EXPECT_EQ(GetLastError(), b.error) << std::hex << b.code;
  }
  EXPECT_TRUE(host_.fn().pfnClosePort(port));
}

INSTANTIATE_TEST_SUITE_P(Models, UsbControlCodes, testing::Values("A", "B"));

TEST_F(UsbMonitor, ShortWritesTimeOutsAndFailures) {
  // A small receive buffer that does not print out during the test.
  StartPrinter({"--model", "A", "--device", "USB001", "--buffer", "3000", "--print-ms", "60000"});
  HANDLE port = Open(u"USB001");
  // Just the write constant is set, so a write waits 300 ms at most, whatever its length.
  SetTimeouts(port, {0, 0, 0, 0, 300});
  Bytes data = sim_test::JobHeader(sim::Model::kA);
  data.resize(data.size() + 8000, 0);  // padding

  DWORD written = kSentinel;
  winplat::ShortWriteNext("usbmon!WritePort", 100);
  ASSERT_TRUE(host_.fn().pfnWritePort(port, data.data(), 1000, &written));
  EXPECT_EQ(written, 100u);
  // Taking 0 bytes still counts as success; the caller has to look at written to see that nothing
  // moved.
  winplat::ShortWriteNext("usbmon!WritePort", 0);
  ASSERT_TRUE(host_.fn().pfnWritePort(port, data.data() + 100, 1000, &written));
  EXPECT_EQ(written, 0u);
  winplat::FailNext("usbmon!WritePort", ERROR_TIMEOUT);
  EXPECT_FALSE(host_.fn().pfnWritePort(port, data.data() + 100, 1000, &written));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);

  // The buffer fills: the write ends at its time-out with what went in, the next takes nothing.
  ASSERT_TRUE(host_.fn().pfnWritePort(port, data.data() + 100, 9000, &written)) << GetLastError();
  // The buffer holds 3000 bytes and 100 went in with the first short write, which leaves 2900. The
  // sum also shows that the zero-byte write and the failed one put nothing in.
  EXPECT_EQ(written, 2900u);
  // Printing takes 60000 ms here, so the buffer is still full. A write that times out with nothing
  // taken fails, while the one above had taken something and succeeded.
  EXPECT_FALSE(host_.fn().pfnWritePort(port, data.data() + 3000, 1000, &written));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(written, 0u);

  // A read with nothing to answer ends at its time-out with nothing, or at once when told so.
  BYTE answer[16];
  DWORD read = kSentinel;
  // The read constant is now 200 ms. Running into it is not an error: the read succeeds with 0
  // bytes.
  SetTimeouts(port, {0, 0, 200, 0, 300});
  ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(host_.fn().pfnReadPort(port, answer, sizeof answer, &read));
  EXPECT_GE(GetTickCount64() - start, 200u);
  EXPECT_EQ(read, 0u);
  // An interval of 0xFFFFFFFF with both read totals at 0 is the Win32 way to ask for what is there
  // now, without waiting.
  SetTimeouts(port, {0xFFFFFFFF, 0, 0, 0, 300});
  read = kSentinel;
  EXPECT_TRUE(host_.fn().pfnReadPort(port, answer, sizeof answer, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(host_.fn().pfnClosePort(port));
}

// Closes a port from one thread while another is stuck in a write on it. The close must return at
// once, and the write must still finish normally on a handle that is already closed to new calls.
TEST_F(UsbMonitor, ClosePortWhileAWriteWaits) {
  StartPrinter({"--model", "A", "--device", "USB001", "--buffer", "3000", "--print-ms", "60000"});
  HANDLE port = Open(u"USB001");
  SetTimeouts(port, {0, 0, 0, 0, 500});
  Bytes data(6000, 0);
  DWORD written = 0;
  BOOL wrote = TRUE;
  std::thread writer([&] { wrote = host_.fn().pfnWritePort(port, data.data(), 6000, &written); });
  // Gives the writer time to fill the 3000-byte buffer and start waiting; 100 ms is well inside
  // its 500 ms time-out.
  Sleep(100);
  EXPECT_TRUE(host_.fn().pfnClosePort(port)) << "does not wait for the write";
  // The thread writes wrote and written by reference, so they may be read only after the join.
  writer.join();
  EXPECT_TRUE(wrote) << "the write in progress ends as it would have";
  EXPECT_EQ(written, 3000u);
  EXPECT_FALSE(host_.fn().pfnWritePort(port, data.data(), 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(UsbMonitor, AbsentOrHeldPrinterAndBadHandles) {
  StartPrinter({"--model", "B", "--device", "USB001"});
  // No printer serves USB007, yet the port opens; the absence shows when a document or a control
  // code needs the device. LPT1 below is refused at opening.
  HANDLE nowhere = Open(u"USB007");
  EXPECT_FALSE(StartDoc(nowhere));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  Bytes out;
  EXPECT_FALSE(Control(nowhere, IOCTL_USBPRINT_GET_LPT_STATUS, {0, 0, 0}, &out, 1));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(host_.fn().pfnClosePort(nowhere));

  HANDLE port = nullptr;
  EXPECT_FALSE(host_.fn().pfnOpenPort(host_.monitor(), const_cast<LPWSTR>(u"LPT1"), &port));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);

  // One port may be opened twice, but one document at a time holds the printer. The second start
  // gets ERROR_BUSY until the first document ends.
  HANDLE first = Open(u"USB001"), second = Open(u"USB001");
  ASSERT_TRUE(StartDoc(first));
  EXPECT_FALSE(StartDoc(second));
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  ASSERT_TRUE(host_.fn().pfnEndDocPort(first));
  EXPECT_TRUE(StartDoc(second));
  // This handle is closed with its document still open, and the close must succeed all the same.
  EXPECT_TRUE(host_.fn().pfnClosePort(second));
  EXPECT_TRUE(host_.fn().pfnClosePort(first));

  DWORD written = 0;
  BYTE byte = 0;
  // A handle already closed must be recognised and refused with ERROR_INVALID_HANDLE, as must a
  // null one.
  EXPECT_FALSE(host_.fn().pfnWritePort(first, &byte, 1, &written)) << "closed";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(host_.fn().pfnClosePort(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
