// The whole print path across real processes, to the paper. The application draws a two-page job
// through the GDI front and the graphics driver into a printer whose driver names the model's language
// monitor on USB001; the spooler service program, under the service manager, despools it through the
// language monitor and the USB monitor to orbell-printer. Each label the printer wrote must be the
// picture the application drew: a black-and-white bitmap drawn 1:1 prints one pixel per dot, so the
// expected label is the picture itself, known before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "job_devmode.h"
#include "label_png.h"
#include "port_spooler.h"
#include "print_machine.h"
#include "printer_process.h"
#include "testkit/machine_test.h"
#include "testkit/spooler.h"

namespace fs = std::filesystem;

namespace {

#if defined(ORBELL_MODEL_A)
constexpr const char* kModel = "A";
#else
constexpr const char* kModel = "B";
#endif

// A frame (so the ink's box is the picture's) round a scatter that no flip, shift or resampling keeps,
// different on each page. 131 x 57 fits the printable width of 12 mm tape in both models (120 and 144
// dots) and the length of a 20 mm label (236 and 283 dots).
constexpr int kWidth = 131, kHeight = 57;
bool Drawn(int page, int x, int y) {
  if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) return true;
  return (x * 7 + y * (13 + page) + (x * y) % 5) % 4 == 0;
}

void WritePicture(const fs::path& file) {
  std::ofstream pbm(file, std::ios::binary);
  pbm << "P4\n" << kWidth << " " << kHeight << "\n";
  for (int y = 0; y < kHeight; ++y) {
    std::string row((kWidth + 7) / 8, '\0');
    for (int x = 0; x < kWidth; ++x)
      if (Drawn(0, x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    pbm << row;
  }
}

// Page `page` of the picture as a top-down 1-bit DIB, palette entry 0 black.
struct Dib {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 1, BI_RGB, 0, 0, 0, 2, 2};
  RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
};
std::vector<BYTE> DibBits(int page) {
  const int stride = (kWidth + 31) / 32 * 4;
  std::vector<BYTE> bits(static_cast<size_t>(stride) * kHeight, 0xFF);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (Drawn(page, x, y)) bits[static_cast<size_t>(y) * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
  return bits;
}

// Two pages of 20 mm on 12 mm tape, each with its picture 1:1 near the page's top left.
bool DrawTwoPages(const std::u16string& printer, const DEVMODEW* settings) {
  HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, settings);
  if (!dc) return false;
  DOCINFOW doc{sizeof(DOCINFOW), u"Two labels", nullptr, nullptr, 0};
  bool ok = StartDocW(dc, &doc) > 0;
  Dib dib;
  for (int page = 0; ok && page < 2; ++page) {
    std::vector<BYTE> bits = DibBits(page);
    ok = StartPage(dc) > 0 &&
         StretchDIBits(dc, 30, 20, kWidth, kHeight, 0, 0, kWidth, kHeight, bits.data(),
                       reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY) == kHeight &&
         EndPage(dc) > 0;
  }
  ok = ok && EndDoc(dc) > 0;
  DeleteDC(dc);
  return ok;
}

struct ToolResult {
  int status = -1;
  std::string output;
};

class PrintPath : public testkit::MachineTest {
 protected:
  void TearDown() override {
    spooler_.stop();
    printer_.Stop();
    MachineTest::TearDown();
  }

  // orbell-print on the test's machine, to its end: its exit status and what it wrote.
  ToolResult PrintTool(const std::string& args) {
    std::string command = std::string(ORBELL_PRINT_PROGRAM) + " --model " + kModel + " --machine " + root().string() +
                          " " + args + " 2>&1";
    ToolResult run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // Every ink dot of the label inside the picture's box, and the box's dots equal to the picture's.
  static void ExpectPicture(const e2e_test::GreyPicture& label, int page, const std::string& what) {
    int left = label.width, top = label.height, right = -1, bottom = -1;
    for (int y = 0; y < label.height; ++y)
      for (int x = 0; x < label.width; ++x)
        if (label.Black(x, y)) {
          left = std::min(left, x), top = std::min(top, y);
          right = std::max(right, x), bottom = std::max(bottom, y);
        }
    ASSERT_EQ(right - left + 1, kWidth) << what;
    ASSERT_EQ(bottom - top + 1, kHeight) << what;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) wrong += label.Black(left + x, top + y) != Drawn(page, x, y);
    EXPECT_EQ(wrong, 0) << what;
  }

  // Both labels in labels.json, and each PNG the picture drawn on its page.
  void ExpectLabels(int pages) {
    ASSERT_TRUE(printer_.WaitForLabels(pages)) << printer_.LabelLog();
    EXPECT_EQ(printer_.LabelCount(), pages) << printer_.LabelLog();
    for (int page = 0; page < pages; ++page) {
      std::string name = "label-00" + std::to_string(page + 1) + ".png";
      auto label = e2e_test::ReadGreyPng(printer_.output() / name);
      ASSERT_TRUE(label) << name << "\n" << printer_.LabelLog();
      ExpectPicture(*label, page, name);
    }
  }

  void StartPrinterAndSpooler() {
    std::string error;
    ASSERT_TRUE(printer_.Start({"--model", kModel, "--device", "USB001"}, &error)) << error;
    ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  }

  testkit::SpoolerService spooler_;
  sim_test::PrinterProcess printer_;
};

// This process is the application: the printer set up as orbell-print sets it up, then two pages.
TEST_F(PrintPath, ATwoPageJobDrawnInProcessComesOutAsTwoLabels) {
  StartPrinterAndSpooler();
  std::u16string printer;
  std::string error;
  orbell_print::PortSpooler monitors;
  ASSERT_TRUE(monitors.Prepare(u"USB001", &error)) << error;
  ASSERT_TRUE(orbell_print::EnsurePrinter(u"USB001", &printer, &error)) << error;
  orbell_print::PrintOptions options;
  options.tape = "12mm";
  options.lengthMm = 20;
  auto settings = orbell_print::BuildJobSettings(printer, options, &error);
  ASSERT_TRUE(settings) << error;
  ASSERT_TRUE(DrawTwoPages(printer, settings->get())) << GetLastError();
  ExpectLabels(2);
}

// orbell-print as its own process: one label through --port, then the job's stream it read back.
TEST_F(PrintPath, OrbellPrintSendsItsLabelThroughThePort) {
  StartPrinterAndSpooler();
  fs::path picture = root() / "picture.pbm", stream = root() / "label.prn";
  WritePicture(picture);
  ToolResult run = PrintTool("--tape 12mm --port USB001 --out " + stream.string() + " " + picture.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("sent to the printer on USB001"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::file_size(stream) > 0);
  ExpectLabels(1);
}

// A printer on the network: the tool makes its port through the TCP/IP monitor's "AddPortPlus" first.
TEST_F(PrintPath, OrbellPrintMakesATcpPortAndPrintsThere) {
  std::string error;
  ASSERT_TRUE(printer_.Start({"--model", kModel, "--tcp", "9100", "--address", "192.168.10.20"}, &error)) << error;
  ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  fs::path picture = root() / "picture.pbm";
  WritePicture(picture);
  ToolResult run = PrintTool("--tape 12mm --port TCP_192.168.10.20 " + picture.string());
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectLabels(1);
}

// No printer on the port: the USB monitor lists no USB001, and the tool says so at once.
TEST_F(PrintPath, APortWithNoPrinterIsNamedInTheError) {
  ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  fs::path picture = root() / "picture.pbm";
  WritePicture(picture);
  ToolResult run = PrintTool("--tape 12mm --port USB001 " + picture.string());
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("the spooler has no port USB001"), std::string::npos) << run.output;
}

}  // namespace
