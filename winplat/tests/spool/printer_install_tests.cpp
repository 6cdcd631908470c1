// InstallPrinterWithDriver: what a setup program leaves behind, run again over an installed printer,
// and the Windows error when the driver file cannot be had.
#include <winplat/spool_control.h>

#include <fstream>

#include "spool_fixture.h"

namespace {

class PrinterInstallTest : public testkit::MachineTest {};

DRIVER_INFO_3W driver_of(HANDLE printer, std::vector<BYTE>& buf) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  buf.resize(needed);
  EXPECT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buf.data(), needed, &needed));
  return *reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
}

TEST_F(PrinterInstallTest, InstallsTheDriverFilesThePortAndThePrinterAndCanRunAgain) {
  std::filesystem::path dll = root() / "LABELDRV.DLL";
  std::ofstream(dll) << "driver";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(
        winplat::InstallPrinterWithDriver(dll, u"Label Driver", u"Label One", u"LABEL1:", u"LABELUI.DLL", u"LABEL.GPD"))
        << GetLastError();
  }
  auto folder = winplat::SpoolDriverFolder();
  for (const char* f : {"LABELDRV.DLL", "LABELUI.DLL", "LABEL.GPD"}) EXPECT_TRUE(std::filesystem::exists(folder / f));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Label One"), &h, nullptr));
  std::vector<BYTE> buf;
  DRIVER_INFO_3W info = driver_of(h, buf);
  EXPECT_EQ(std::u16string_view(info.pName), u"Label Driver");
  EXPECT_TRUE(std::u16string_view(info.pDriverPath).ends_with(u"LABELDRV.DLL"));
  std::vector<BYTE> pbuf;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  pbuf.resize(needed);
  ASSERT_TRUE(GetPrinterW(h, 2, pbuf.data(), needed, &needed));
  EXPECT_EQ(std::u16string_view(reinterpret_cast<PRINTER_INFO_2W*>(pbuf.data())->pPortName), u"LABEL1:");
  ClosePrinter(h);
}

TEST_F(PrinterInstallTest, AMissingDriverFileIsFileNotFoundAndAddsNoPrinter) {
  EXPECT_FALSE(winplat::InstallPrinterWithDriver(root() / "absent" / "NODRV.DLL", u"No Driver", u"No Printer", u"FILE:",
                                                 u"NOUI.DLL", u"NO.GPD"));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(const_cast<LPWSTR>(u"No Printer"), &h, nullptr));
}

}  // namespace
