// orbell-print places a picture dot for dot: the stream it spools is decoded and the ink on the tape
// compared with the picture's pixels. The printable widths are the tape rows' widths less both edge
// margins, in dots of the model (model A 300 dpi, model B 360 dpi).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tape_image.h"
#include "tool_run.h"
#include "test_png.h"
#include "stream_decoder/stream_decoder.h"

namespace fs = std::filesystem;

namespace {

struct ModelCase {
  const char* model;
  decoder::PrinterModel decoder;
  int dpi;
  int across12;  // printable dots across 12 mm tape: 10.2 mm
  int along20;   // dots along a 20 mm label: 20 mm with no margin along the tape
  int mm600;     // a 600-pixel picture's length, rounded up to whole millimetres
};

// 10.2 mm: 300 dpi 120.47, 360 dpi 144.57. 20 mm: 236.2 and 283.5. 600 px: 50.8 mm and 42.3 mm.
const ModelCase kModels[] = {
    {"A", decoder::PrinterModel::kA, 300, 120, 236, 51},
    {"B", decoder::PrinterModel::kB, 360, 144, 283, 43},
};

void PrintTo(const ModelCase& m, std::ostream* os) { *os << "model " << m.model; }

// A frame round the edge (so the ink's box is the picture's) and a scatter inside that no flip,
// shift or resampling keeps.
bool Pattern(int x, int y, int w, int h) {
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return true;
  unsigned v = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  return ((v >> 7) ^ (v >> 13)) % 3 == 0;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box InkBox(const tape_image::GreyImage& tape) {
  Box b;
  for (int y = 0; y < tape.height; ++y)
    for (int x = 0; x < tape.width; ++x)
      if (tape.At(x, y) == tape_image::kInk)
        b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
  return b;
}

class PrintDotsTest : public testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::path(testing::TempDir()) / ("orbell-dots-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Prints and decodes the spooled stream into the tape as it leaves the printer.
  tape_image::GreyImage Print(const std::string& args, ToolRun* run = nullptr) {
    fs::path stream = dir_ / "job.prn";
    fs::remove(stream);
    ToolRun r = RunTool(std::string("--model ") + GetParam().model + " --machine " + (dir_ / "machine").string() +
                        " --out " + stream.string() + " " + args);
    if (run) *run = r;
    EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
    std::ifstream in(stream, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    decoder::DecodedStream decoded = decoder::DecodeStream(bytes, GetParam().decoder);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    return tape_image::RenderTape(decoded);
  }

  // The ink equals the picture pixel for pixel; the picture's top-left is the ink's top-left.
  static void ExpectPixels(const tape_image::GreyImage& tape, int w, int h, const std::string& what) {
    Box b = InkBox(tape);
    ASSERT_EQ(b.width(), w) << what;
    ASSERT_EQ(b.height(), h) << what;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) wrong += (tape.At(b.left + x, b.top + y) == tape_image::kInk) != Pattern(x, y, w, h);
    EXPECT_EQ(wrong, 0) << what;
  }

  fs::path dir_;
};

TEST_P(PrintDotsTest, AnOddSizedPictureThatFitsPrintsOnePixelPerDot) {
  const int w = 101, h = 37;
  auto black = [&](int x, int y) { return Pattern(x, y, w, h); };
  struct Format {
    const char* file;
    tools_test::PngSpec spec;  // width 0: PBM
  } formats[] = {
      {"bw.png", {w, h, 1, false, 0}},
      {"bw.pbm", {}},
      {"grey.png", {w, h, 8, false, 0}},
      {"same-dpi.png", {w, h, 1, false, static_cast<double>(GetParam().dpi)}},
  };
  for (const Format& f : formats) {
    fs::path picture = dir_ / f.file;
    ASSERT_TRUE(f.spec.width ? tools_test::WriteBlackAndWhitePng(picture, f.spec, black)
                             : tools_test::WritePbm(picture, w, h, black));
    ExpectPixels(Print("--tape 12mm " + picture.string()), w, h, f.file);
  }
}

TEST_P(PrintDotsTest, APictureFillingAGivenLengthIsNotResampled) {
  const int w = GetParam().along20, h = 31;
  fs::path picture = dir_ / "label.png";
  ASSERT_TRUE(tools_test::WriteBlackAndWhitePng(picture, {w, h, 1, false, 0}, [&](int x, int y) {
    return Pattern(x, y, w, h);
  }));
  tape_image::GreyImage tape = Print("--tape 12mm --length 20 " + picture.string());
  EXPECT_EQ(tape.width, w) << "one label of 20 mm";
  ExpectPixels(tape, w, h, "20 mm picture on a 20 mm label");
}

TEST_P(PrintDotsTest, APictureWithAResolutionPrintsAtItsPhysicalSize) {
  // Twice the printer's resolution: each 2 x 2 block is one dot.
  const int w = 45, h = 23;
  fs::path picture = dir_ / "fine.png";
  tools_test::PngSpec spec{2 * w, 2 * h, 1, false, 2.0 * GetParam().dpi};
  ASSERT_TRUE(tools_test::WriteBlackAndWhitePng(picture, spec, [&](int x, int y) { return Pattern(x / 2, y / 2, w, h); }));
  ExpectPixels(Print("--tape 12mm " + picture.string()), w, h, "at half the pixels");
}

TEST_P(PrintDotsTest, ATallerPictureIsScaledDownToThePrintableWidthAndSaysSo) {
  const int across = GetParam().across12, w = 60, h = across + 40;
  fs::path picture = dir_ / "tall.png";
  ASSERT_TRUE(tools_test::WriteBlackAndWhitePng(picture, {w, h, 1, false, 0}, [&](int x, int y) {
    return Pattern(x, y, w, h);
  }));
  ToolRun run;
  Box b = InkBox(Print("--tape 12mm " + picture.string(), &run));
  EXPECT_NE(run.output.find("scaled down"), std::string::npos) << run.output;
  EXPECT_EQ(b.height(), across);
  EXPECT_NEAR(b.width(), static_cast<double>(w) * across / h, 1);
}

TEST_P(PrintDotsTest, FitScalesASmallPictureToThePrintableWidth) {
  const int across = GetParam().across12, w = 21, h = 9;
  fs::path picture = dir_ / "small.pbm";
  ASSERT_TRUE(tools_test::WritePbm(picture, w, h, [&](int x, int y) { return Pattern(x, y, w, h); }));
  ToolRun run;
  Box b = InkBox(Print("--tape 12mm --fit " + picture.string(), &run));
  EXPECT_EQ(run.output.find("scaled down"), std::string::npos) << run.output;
  EXPECT_EQ(b.height(), across);
  EXPECT_NEAR(b.width(), static_cast<double>(w) * across / h, 1);
}

TEST_P(PrintDotsTest, ALengthShorterThanThePictureIsRefusedNamingThePictureLength) {
  fs::path picture = dir_ / "long.png", out = dir_ / "job.prn";
  ASSERT_TRUE(tools_test::WriteBlackAndWhitePng(picture, {600, 20, 1, false, 0}, [](int x, int y) {
    return Pattern(x, y, 600, 20);
  }));
  ToolRun r = RunTool(std::string("--model ") + GetParam().model + " --machine " + (dir_ / "machine").string() +
                      " --tape 12mm --length 30 --out " + out.string() + " " + picture.string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("the picture is " + std::to_string(GetParam().mm600) + " mm long"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(out));
}

// A resolution along the rows that would print the picture kilometres long is refused.
TEST_P(PrintDotsTest, APictureWithATinyResolutionIsRefused) {
  fs::path picture = dir_ / "tiny-dpi.png", out = dir_ / "job.prn";
  ASSERT_TRUE(tools_test::WriteBlackAndWhitePng(picture, {400, 8, 1, false, static_cast<double>(GetParam().dpi), false, 0.1}, [](int x, int y) {
    return Pattern(x, y, 400, 8);
  }));
  ToolRun r = RunTool(std::string("--model ") + GetParam().model + " --machine " + (dir_ / "machine").string() +
                      " --tape 12mm --out " + out.string() + " " + picture.string());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("longest label"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(Models, PrintDotsTest, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.model); });

TEST(PrintToolUsageTest, HelpPrintsTheUsageAndUnknownOptionsStillFail) {
  ToolRun help = RunTool("--help");
  EXPECT_EQ(help.status, 0) << help.output;
  EXPECT_EQ(help.output.rfind("usage: orbell-print", 0), 0u) << help.output;
  ToolRun bad = RunTool("--no-such-option");
  EXPECT_EQ(bad.status, 2) << bad.output;
  EXPECT_NE(bad.output.find("usage:"), std::string::npos);
}

}  // namespace
