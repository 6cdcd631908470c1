// orbell-print's --port across real processes: the tool prints a picture through the spooler service
// program (under the service manager), the model's language monitor and the USB or TCP/IP port monitor
// to orbell-printer. A black-and-white picture that fits the tape prints one pixel per dot, so the label
// the printer wrote must be the picture itself, known before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <winplat/control.h>

#include "label_png.h"
#include "printer_process.h"
#include "testkit/machine_test.h"
#include "testkit/spooler.h"

namespace fs = std::filesystem;

namespace {

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr const char* kModel = "A";
#else
#define MODEL_SUITE(name) name##ModelB
constexpr const char* kModel = "B";
#endif

// A frame (so the ink's box is the picture's) round a scatter that no flip, shift or resampling keeps.
// 131 x 57 fits the printable width of 12 mm tape in both models (120 and 144 dots).
constexpr int kWidth = 131, kHeight = 57;
bool Drawn(int x, int y) {
  if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) return true;
  return (x * 7 + y * 13 + (x * y) % 5) % 4 == 0;
}

void WritePicture(const fs::path& file) {
  std::ofstream pbm(file, std::ios::binary);
  pbm << "P4\n" << kWidth << " " << kHeight << "\n";
  for (int y = 0; y < kHeight; ++y) {
    std::string row((kWidth + 7) / 8, '\0');
    for (int x = 0; x < kWidth; ++x)
      if (Drawn(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    pbm << row;
  }
}

struct ToolResult {
  int status = -1;
  std::string output;
};

class MODEL_SUITE(PrintPort) : public testkit::MachineTest {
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
  static void ExpectPicture(const e2e_test::GreyPicture& label, const std::string& what) {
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
      for (int x = 0; x < kWidth; ++x) wrong += label.Black(left + x, top + y) != Drawn(x, y);
    EXPECT_EQ(wrong, 0) << what;
  }

  // One label in labels.json, and its PNG the picture.
  void ExpectTheLabel() {
    ASSERT_TRUE(printer_.WaitForLabels(1)) << printer_.LabelLog();
    EXPECT_EQ(printer_.LabelCount(), 1) << printer_.LabelLog();
    auto label = e2e_test::ReadGreyPng(printer_.output() / "label-001.png");
    ASSERT_TRUE(label) << printer_.LabelLog();
    ExpectPicture(*label, "label-001.png");
  }

  void StartPrinterAndSpooler() {
    std::string error;
    ASSERT_TRUE(printer_.Start({"--model", kModel, "--device", "USB001"}, &error)) << error;
    ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  }

  testkit::SpoolerService spooler_;
  sim_test::PrinterProcess printer_;
};

// orbell-print as its own process: one label through --port, then the job's stream it read back.
TEST_F(MODEL_SUITE(PrintPort), OrbellPrintSendsItsLabelThroughThePort) {
  StartPrinterAndSpooler();
  fs::path picture = root() / "picture.pbm", stream = root() / "label.prn";
  WritePicture(picture);
  ToolResult run = PrintTool("--tape 12mm --port USB001 --out " + stream.string() + " " + picture.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("sent to the printer on USB001"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::file_size(stream) > 0);
  ExpectTheLabel();
}

// A printer on the network: the tool makes its port through the TCP/IP monitor's "AddPortPlus" first.
TEST_F(MODEL_SUITE(PrintPort), OrbellPrintMakesATcpPortAndPrintsThere) {
  std::string error;
  ASSERT_TRUE(printer_.Start({"--model", kModel, "--tcp", "9100", "--address", "192.168.10.20"}, &error)) << error;
  ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  fs::path picture = root() / "picture.pbm";
  WritePicture(picture);
  ToolResult run = PrintTool("--tape 12mm --port TCP_192.168.10.20 " + picture.string());
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectTheLabel();
}

// Ports the tool cannot print to: each named in the error, at once. No printer serves USB001, so the USB
// monitor lists no such port; a TCP/IP port needs a dotted address (the monitor refuses others with 87).
TEST_F(MODEL_SUITE(PrintPort), PortsItCannotPrintToAreNamedInTheError) {
  ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  fs::path picture = root() / "picture.pbm";
  WritePicture(picture);
  const struct {
    const char* port;
    const char* error;
  } cases[] = {
      {"USB001", "the spooler has no port USB001"},
      {"TCP_", "no address in port TCP_"},
      {"TCP_printer.local", "the TCP/IP port monitor did not make TCP_printer.local: error 87"},
  };
  for (const auto& c : cases) {
    ToolResult run = PrintTool(std::string("--tape 12mm --port ") + c.port + " " + picture.string());
    EXPECT_EQ(run.status, 1) << c.port << "\n" << run.output;
    EXPECT_NE(run.output.find(c.error), std::string::npos) << c.port << "\n" << run.output;
  }
}

// orbell-print waits for its job: 0 once it printed, 3 when it reached the port and did not print (here
// every write to the printer times out), with the progress and the reason in words.
TEST_F(MODEL_SUITE(PrintPort), TheExitStatusSaysWhetherTheJobPrinted) {
  StartPrinterAndSpooler();
  fs::path picture = root() / "picture.pbm";
  WritePicture(picture);
  ToolResult printed = PrintTool("--tape 12mm --port USB001 " + picture.string());
  EXPECT_EQ(printed.status, 0) << printed.output;
  EXPECT_NE(printed.output.find("printed 1 of 1 label\n"), std::string::npos) << printed.output;
  winplat::SetMachineSetting("faults", "usbmon!WritePort", "1460,0,100000");
  ToolResult failed = PrintTool("--tape 12mm --port USB001 " + picture.string());
  EXPECT_EQ(failed.status, 3) << failed.output;
  EXPECT_NE(failed.output.find("did not print"), std::string::npos) << failed.output;
  EXPECT_EQ(failed.output.find("printed 1 of 1"), std::string::npos) << failed.output;
}

// Answers for questions it does not know, or choices a question does not have, are refused at once.
TEST_F(MODEL_SUITE(PrintPort), AnswersItDoesNotKnowAreRefused) {
  for (const char* answer : {"tape=maybe", "colour=red", "tape", "=print", "temperature=yes"}) {
    ToolResult run = PrintTool(std::string("--port USB001 --text x --answer ") + answer);
    EXPECT_EQ(run.status, 2) << answer << "\n" << run.output;
    EXPECT_NE(run.output.find("bad value for --answer"), std::string::npos) << answer << "\n" << run.output;
  }
}

}  // namespace
