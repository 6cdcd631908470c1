// orbell-print as a user runs it: a real process printing onto a fresh machine, its tape image read
// back. A framed picture with one filled quarter shows the picture lands the right way round on the tape; a mirrored text is the
// plain one flipped across the tape; bad requests fail with a reason and leave no files behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "source_picture.h"
#include "tape_image.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// The tape image as ink (true) per pixel.
struct Ink {
  int width = 0, height = 0;
  std::vector<bool> dots;
  bool At(int x, int y) const { return dots[static_cast<size_t>(y) * width + x]; }
};

Ink ReadTape(const fs::path& png) {
  std::string error;
  auto picture = orbell_print::LoadPicture(png.string(), &error);
  EXPECT_TRUE(picture) << error;
  Ink ink;
  if (!picture) return ink;
  ink.width = picture->width;
  ink.height = picture->height;
  EXPECT_EQ(picture->bitsPerPixel(), 8) << "the tape image is grey";
  int stride = (picture->width + 3) / 4 * 4;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) ink.dots.push_back(picture->bits[static_cast<size_t>(y) * stride + x] < 128);
  return ink;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box InkBox(const Ink& ink) {
  Box b;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.At(x, y)) b = {std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
  return b;
}

double Density(const Ink& ink, int x0, int y0, int x1, int y1) {
  int black = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) black += ink.At(x, y);
  return all ? static_cast<double>(black) / all : 0;
}

class PrintToolTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("orbell-print-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    for (char& c : name_ = dir_.filename().string())
      if (c == '/') c = '_';
    dir_ = dir_.parent_path() / name_;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Common() const {
    return std::string("--model ") + GetParam() + " --machine " + (dir_ / "machine").string();
  }
  fs::path dir_;
  std::string name_;
};

// A frame round the whole picture and its top-left quarter filled: any flip or turn on the way to the
// tape moves the filled quarter.
fs::path WriteChecker(const fs::path& dir) {
  tape_image::GreyImage checker;
  checker.width = checker.height = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool frame = x < 2 || y < 2 || x > 61 || y > 61;
      checker.pixels.push_back(frame || (x < 32 && y < 32) ? 0 : 255);
    }
  fs::path path = dir / "checker.png";
  std::string error;
  EXPECT_TRUE(tape_image::WritePng(checker, path.string(), &error)) << error;
  return path;
}

TEST_P(PrintToolTest, APictureLandsTheRightWayRoundOnTheTape) {
  fs::path picture = WriteChecker(dir_), image = dir_ / "tape.png", stream = dir_ / "job.prn";
  ToolRun r = RunTool(Common() + " --tape 24mm --out " + stream.string() + " --tape-image " + image.string() + " " +
                  picture.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_GT(fs::file_size(stream), 2190u);
  Ink ink = ReadTape(image);
  Box b = InkBox(ink);
  ASSERT_GT(b.right, b.left);
  int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
  int tolerance = h / 10 + 2;
  EXPECT_NEAR(w, h, tolerance) << "a square picture stays square";
  int mx = b.left + w / 2, my = b.top + h / 2, m = std::max(2, w / 10);  // skip the halftoned edges
  EXPECT_GT(Density(ink, b.left + m, b.top + m, mx - m, my - m), 0.9) << "top left";
  EXPECT_LT(Density(ink, mx + m, b.top + m, b.right - m, my - m), 0.1) << "top right";
  EXPECT_LT(Density(ink, b.left + m, my + m, mx - m, b.bottom - m), 0.1) << "bottom left";
  EXPECT_LT(Density(ink, mx + m, my + m, b.right - m, b.bottom - m), 0.1) << "bottom right";
}

TEST_P(PrintToolTest, AMirroredTextIsThePlainOneFlippedAcrossTheTape) {
  fs::path plain = dir_ / "plain.png", mirrored = dir_ / "mirrored.png";
  ToolRun a = RunTool(Common() + " --tape 12mm --tape-image " + plain.string() + " --text ラベル");
  ASSERT_EQ(a.status, 0) << a.output;
  ToolRun b = RunTool(Common() + " --tape 12mm --mirror --tape-image " + mirrored.string() + " --text ラベル");
  ASSERT_EQ(b.status, 0) << b.output;
  Ink p = ReadTape(plain), m = ReadTape(mirrored);
  ASSERT_EQ(p.width, m.width);
  ASSERT_EQ(p.height, m.height);
  ASSERT_GT(InkBox(p).right, 0) << "the text left ink";
  int different = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) different += p.At(x, y) != m.At(x, p.height - 1 - y);
  EXPECT_EQ(different, 0);
}

TEST_P(PrintToolTest, BadRequestsFailWithAReasonAndLeaveNoFiles) {
  fs::path out = dir_ / "job.prn", image = dir_ / "tape.png";
  std::string files = " --out " + out.string() + " --tape-image " + image.string();
  struct Case {
    std::string args, reason;
  } cases[] = {
      {" " + (dir_ / "missing.png").string(), "cannot read"},
      {" --tape 99 --text x", "unknown tape"},
      {" --tape 4mm --size 200 --text ラベル", "does not fit"},
      {" --length 10 --text ラベルプリンタのテスト印刷", "does not fit"},
  };
  for (const Case& c : cases) {
    ToolRun r = RunTool(Common() + files + c.args);
    EXPECT_EQ(r.status, 1) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_FALSE(fs::exists(out)) << c.args;
    EXPECT_FALSE(fs::exists(image)) << c.args;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, PrintToolTest, testing::Values("A", "B"));

}  // namespace
