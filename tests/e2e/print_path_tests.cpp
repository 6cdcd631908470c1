// A two-label job from the application to the printed tape: drawn through the GDI front into the
// model's graphics driver, spooled, despooled by the spooler service program (under the service manager)
// through the model's language monitor and the USB port monitor, and printed by orbell-printer on the
// port's device channel. The printed labels are the labels the application drew.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/control.h>
#include <winplat/gdi_printer_dc.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "printer_process.h"
#include "tape_image.h"
#include "testkit/drawn_labels.h"
#include "testkit/machine_test.h"
#include "testkit/spool.h"
#include "testkit/spooler.h"
#include "testkit/stream_decoder.h"

namespace fs = std::filesystem;

namespace {

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr const char* kModel = "A";
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kA;
#else
#define MODEL_SUITE(name) name##ModelB
constexpr const char* kModel = "B";
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kB;
#endif

constexpr char16_t kLanguageMonitor[] = u"ORBELL Language Monitor";
constexpr char16_t kUsbMonitor[] = u"USB Monitor";
constexpr char16_t kDriver[] = u"Orbell Label Driver";
constexpr char16_t kPrinter[] = u"Orbell Label Printer";

std::vector<char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class MODEL_SUITE(PrintPath) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    RegisterMonitor(kUsbMonitor, USB_MONITOR_DLL);
    RegisterMonitor(kLanguageMonitor, LANGMON_DLL);
    std::string error;
    ASSERT_TRUE(printer_.Start({"--model", kModel, "--device", "USB001"}, &error)) << error;
    ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
    InstallPrinter();
  }
  void TearDown() override {
    spooler_.stop();
    printer_.Stop();
    MachineTest::TearDown();
  }

  void RegisterMonitor(const char16_t* name, const fs::path& library) {
    std::u16string file = library.filename().u16string();
    fs::copy_file(library, host(u"C:\\Windows\\System32\\" + file), fs::copy_options::overwrite_existing);
    MONITOR_INFO_2W info{const_cast<LPWSTR>(name), nullptr, file.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }

  // The model's graphics driver with the language monitor named in its driver record, on USB001.
  void InstallPrinter() {
    ASSERT_TRUE(winplat::InstallPrinterDriver(GDI_DRIVER_DLL, u"Placement Driver", u"ORBUI.DLL", u"ORB.GPD"))
        << GetLastError();
    std::u16string dll = fs::path(GDI_DRIVER_DLL).filename().u16string(), config = u"ORBUI.DLL",
                   data = u"ORB.GPD", driver = kDriver, monitor = kLanguageMonitor;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver.data();
    info.pDriverPath = dll.data();
    info.pConfigFile = config.data();
    info.pDataFile = data.data();
    info.pMonitorName = monitor.data();
    ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
        << GetLastError();
    ASSERT_TRUE(winplat::InstallPrinter(kPrinter, kDriver, u"USB001")) << GetLastError();
    KeepPrintedJobs();
  }

  // The spooler service despools at once: the printed job stays for the test to read its bytes.
  void KeepPrintedJobs() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &admin)) << GetLastError();
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed)) << GetLastError();
    reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    EXPECT_TRUE(SetPrinterW(h, 2, buffer.data(), 0)) << GetLastError();
    ClosePrinter(h);
  }

  // Two pages drawn into the band bitmap; the job's spooled bytes.
  std::vector<uint8_t> PrintTwoLabels() {
    testkit::DrawnJob job = testkit::print_drawn_labels(kPrinter);
    width_ = job.width;
    height_ = job.height;
    return job.bytes;
  }

  testkit::SpoolerService spooler_;
  sim_test::PrinterProcess printer_;
  int width_ = 0, height_ = 0;
};

TEST_F(MODEL_SUITE(PrintPath), TwoDrawnLabelsArePrintedAsDrawn) {
  std::vector<uint8_t> job = PrintTwoLabels();
  ASSERT_FALSE(job.empty());
  ASSERT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();

  // The job as spooled holds the two pages as drawn ...
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), 2u);
  bool portrait = spooled.header.orientation != DMORIENT_LANDSCAPE;
  int lines = portrait ? height_ : width_;
  for (int page = 0; page < 2; ++page) {
    const testkit::DecodedLabel& label = spooled.labels[page];
    ASSERT_GE(label.lines.size(), static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i)
      for (int k = 0; k < label.lines[i].dots; ++k)
        ASSERT_EQ(label.lines[i].Dot(k), testkit::drawn_label_dot(portrait, width_, height_, i, k, page))
            << "page " << page << " line " << i << " dot " << k;
  }
  // ... and the printer printed those labels: its pictures are the pictures of the spooled labels.
  EXPECT_EQ(printer_.LabelCount(), 2);
  for (int page = 0; page < 2; ++page) {
    testkit::DecodedStream one;
    one.labels.push_back(spooled.labels[page]);
    fs::path expected = root() / ("expected-" + std::to_string(page) + ".png");
    std::string error;
    ASSERT_TRUE(tape_image::WritePng(tape_image::RenderTape(one), expected.string(), &error)) << error;
    char name[32];
    std::snprintf(name, sizeof name, "label-%03d.png", page + 1);
    EXPECT_EQ(FileBytes(printer_.output() / name), FileBytes(expected)) << name;
  }
  // The port was the language monitor's: closing it at the service's stop empties the session name
  // the monitor publishes for its printer.
  ASSERT_TRUE(spooler_.stop());
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  BYTE value[8] = {1, 1};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SessionName"), &type, value, sizeof value, &needed),
            DWORD{ERROR_SUCCESS});
  EXPECT_EQ(type, DWORD{REG_SZ});
  EXPECT_EQ(needed, 2u);
  ClosePrinter(printer);
}

}  // namespace
