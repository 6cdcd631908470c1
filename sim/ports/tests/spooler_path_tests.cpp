// The monitors under the machine's spooler service: registered with AddMonitorW, their ports in
// EnumPortsW, a raw job despooled through each to a real orbell-printer, and a TCP port made through
// ",XcvMonitor" and removed with DeletePortW.
#include <gtest/gtest.h>
#include <winplat/control.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <cstring>

#include "monitor_host.h"
#include "printer_process.h"
#include "test_stream.h"
#include "testkit/machine_test.h"
#include "testkit/spooler.h"

namespace {

using sim_test::Bytes;

// Fixture for jobs that go through the spooler's API instead of a monitor's function table. The
// tests register the monitor and start the printer before the service, then judge a job by the
// labels the printer process reports.
class SpoolerPath : public testkit::MachineTest {
 protected:
  // The service stops first, so the printer is not taken away from a job still being despooled.
  // The base class comes last because both run on its machine.
  void TearDown() override {
    winplat::StopSpoolerService();
    printer_.Stop();
    MachineTest::TearDown();
  }
  void RegisterMonitor(const char16_t* name, const std::string& library) {
    std::u16string path = ports_test::InstallMonitorLibrary(library);
    // AddMonitorW takes the library's bare file name, so everything up to the last backslash is
    // cut off. The copy also gives the structure a writable string.
    std::u16string file = path.substr(path.rfind(u'\\') + 1);
    MONITOR_INFO_2W info{const_cast<LPWSTR>(name), nullptr, file.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  void StartPrinter(std::vector<std::string> args) {
    std::string error;
    ASSERT_TRUE(printer_.Start(args, &error)) << error;
  }
  // "port|monitor" of every port the spooler lists.
  std::vector<std::u16string> Ports() {
    DWORD needed = 0, returned = 0;
    // Called without a buffer, this fails on purpose and leaves the size in needed. If the list
    // grows before the second call, that call fails and the result is empty.
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed);
    std::vector<std::u16string> out;
    if (!EnumPortsW(nullptr, 2, buffer.data(), needed, &needed, &returned)) return out;
    for (DWORD i = 0; i < returned; ++i) {
      const PORT_INFO_2W& p = reinterpret_cast<PORT_INFO_2W*>(buffer.data())[i];
      out.push_back(std::u16string(p.pPortName) + u"|" + (p.pMonitorName ? p.pMonitorName : u""));
    }
    return out;
  }
  static bool Lists(const std::vector<std::u16string>& ports, std::u16string_view entry) {
    return std::find(ports.begin(), ports.end(), entry) != ports.end();
  }
  // Installs a printer on the port and spools the job as RAW, which sends the bytes on unchanged.
  // Coming back from here does not mean the labels are printed, so callers wait for them with
  // WaitForLabels.
  void PrintRaw(std::u16string_view port, const Bytes& job) {
    ASSERT_TRUE(winplat::InstallPrinterWithDriver("RAWLBL.DLL", u"Raw Label Driver", u"Label Printer",
                                                  std::u16string(port), u"RAWLBLUI.DLL", u"RAWLBL.DAT"))
        << GetLastError();
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Label Printer"), &printer, nullptr)) << GetLastError();
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Label1"), nullptr, const_cast<LPWSTR>(u"RAW")};
    // StartDocPrinterW answers with a job number, and 0 means failure.
    ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)), 0u) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, const_cast<BYTE*>(job.data()), static_cast<DWORD>(job.size()), &written));
    ASSERT_EQ(written, job.size());
    ASSERT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
  }

  sim_test::PrinterProcess printer_;
};

TEST_F(SpoolerPath, UsbJobIsDespooledToThePrinter) {
  RegisterMonitor(u"USB Monitor", USB_MONITOR_DLL);
  StartPrinter({"--model", "A", "--device", "USB001"});
  ASSERT_TRUE(winplat::StartSpoolerService()) << GetLastError();
  ASSERT_TRUE(Lists(Ports(), u"USB001|USB Monitor"));
  PrintRaw(u"USB001", sim_test::TwoLabelJob(sim::Model::kA));
  EXPECT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();
}

TEST_F(SpoolerPath, TcpPortIsMadeThroughXcvPrintedToAndDeleted) {
  RegisterMonitor(u"ORBELL TCP/IP Port", TCPIP_MONITOR_DLL);
  StartPrinter({"--model", "B", "--tcp", "9100", "--address", "192.168.10.20"});
  ASSERT_TRUE(winplat::StartSpoolerService()) << GetLastError();

  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  // The ",XcvMonitor " prefix opens the monitor itself and not a printer. Adding a port needs the
  // administer right asked for here.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u",XcvMonitor ORBELL TCP/IP Port"), &xcv, &admin)) << GetLastError();
  Bytes record(388, 0);
  // Sizes are in bytes: 18 characters make 36, and the 13 of the address make 26. The terminating
  // zeros come from the zeroed record.
  std::memcpy(record.data(), u"ORBELL TCP/IP Port", 36);
  std::memcpy(record.data() + 64, u"192.168.10.20", 26);
  record[256] = 1;
  BYTE out[64] = {};
  DWORD needed = 0, status = 0xDEADBEEF;
  // The return value tells that the request reached the monitor; the monitor's own result is in
  // status. That starts non-zero, so a status nobody wrote cannot pass for success.
  ASSERT_TRUE(XcvDataW(xcv, u"AddPortPlus", record.data(), 388, out, sizeof out, &needed, &status));
  ClosePrinter(xcv);
  ASSERT_EQ(status, 0u);
  std::u16string name(reinterpret_cast<const char16_t*>(out));
  EXPECT_EQ(name, u"TCP_192.168.10.20");
  ASSERT_TRUE(Lists(Ports(), name + u"|ORBELL TCP/IP Port"));

  PrintRaw(name, sim_test::TwoLabelJob(sim::Model::kB));
  EXPECT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();

  // Deleting by name needs no Xcv handle; the listing afterwards shows that the spooler has
  // dropped the port too.
  EXPECT_TRUE(DeletePortW(nullptr, nullptr, name.data())) << GetLastError();
  EXPECT_FALSE(Lists(Ports(), name + u"|ORBELL TCP/IP Port"));
}

// Here the spooler runs as a separate program, so the switches are set as machine settings, which
// its process can read.
TEST_F(SpoolerPath, UsbJobsThroughTheServiceProgramTakeItsMachineSwitches) {
  RegisterMonitor(u"USB Monitor", USB_MONITOR_DLL);
  StartPrinter({"--model", "B", "--device", "USB001"});
  testkit::SpoolerService service;
  ASSERT_TRUE(service.start_program(SPOOLSV_EXE)) << GetLastError();
  ASSERT_TRUE(Lists(Ports(), u"USB001|USB Monitor"));
  PrintRaw(u"USB001", sim_test::TwoLabelJob(sim::Model::kB));
  ASSERT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();

  // Every write in the service's process takes at most 100 bytes: the spooler sends the rest again.
  winplat::SetMachineSetting("short_writes", "usbmon!WritePort", "100,0,0");
  PrintRaw(u"USB001", sim_test::TwoLabelJob(sim::Model::kB));
  // The printer's count runs on from the first job: 2 labels before and 2 now make 4.
  EXPECT_TRUE(printer_.WaitForLabels(4)) << printer_.LabelLog();

  // The port left out of the monitor's listing, in the service's process.
  winplat::SetMachineSetting("faults", "usbmon!EnumPorts:USB001", "31,0,0");
  bool listed = true;
  // The other process may take a moment to see the setting, so the listing is polled for about two
  // seconds (200 times 10 ms) and the loop ends at the first one without the port.
  for (int i = 0; i < 200 && listed; ++i, Sleep(10)) listed = Lists(Ports(), u"USB001|USB Monitor");
  EXPECT_FALSE(listed);
  EXPECT_TRUE(service.stop());
}

}  // namespace
