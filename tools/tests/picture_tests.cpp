// The PBM reader against the format's own definition: 1 is black, rows of P4 padded to whole bytes,
// comments anywhere in the header; and clear refusals of damaged files.
#include <gtest/gtest.h>

#include <string>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "source_picture.h"
#include "test_png.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Dot (x, y) of a 1-bit top-down DIB, through its colour table.
bool Black(const orbell_print::SourcePicture& p, int x, int y) {
  int stride = (p.width + 31) / 32 * 4;
  int index = (p.bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
  return p.bitmapInfo()->bmiColors[index].rgbRed == 0;
}

TEST(PictureTests, PlainAndRawPbmGiveTheSameDots) {
  std::string error;
  auto plain = orbell_print::ParsePbm(Bytes("P1\n# a comment\n10 2\n1 0 0 0 0 0 0 0 0 1\n0100000000\n"), &error);
  ASSERT_TRUE(plain) << error;
  std::string raw = "P4 10 2\n";
  raw += std::string{char(0x80), char(0x40), char(0x40), char(0x00)};
  auto packed = orbell_print::ParsePbm(Bytes(raw), &error);
  ASSERT_TRUE(packed) << error;
  for (const auto* p : {&*plain, &*packed}) {
    EXPECT_EQ(p->width, 10);
    EXPECT_EQ(p->height, 2);
    EXPECT_TRUE(Black(*p, 0, 0));
    EXPECT_TRUE(Black(*p, 9, 0));
    EXPECT_FALSE(Black(*p, 1, 0));
    EXPECT_TRUE(Black(*p, 1, 1));
    EXPECT_EQ(p->bitmapInfo()->bmiHeader.biHeight, -2);  // top-down
    EXPECT_EQ(p->bitmapInfo()->bmiHeader.biBitCount, 1);
  }
}

TEST(PictureTests, DamagedFilesAreRefusedWithAReason) {
  const char* cases[] = {"P1\n", "P1 0 5\n", "P1 3 1\n1 0\n", "P4 16 2\n\xff", "P1 99999 2\n"};
  for (const char* c : cases) {
    std::string error;
    EXPECT_FALSE(orbell_print::ParsePbm(Bytes(c), &error)) << c;
    EXPECT_FALSE(error.empty()) << c;
  }
  std::string error;
  EXPECT_FALSE(orbell_print::ParsePng(Bytes("\x89PNG\r\n\x1a\nbroken"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(orbell_print::LoadPicture("/nonexistent/picture.png", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// A 1-bit grey PNG is handed on as 1 bpp, any other grey PNG as 8 bpp, a colour one as 24; the pHYs
// resolution comes along.
TEST(PictureTests, PngDepthsGoToTheDriverAsTheyAreWithTheirResolution) {
  const int w = 13, h = 5;
  auto black = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
  struct Case {
    tools_test::PngSpec spec;
    int bpp;
  } cases[] = {
      {{w, h, 1, false, 0}, 1},
      {{w, h, 1, false, 300}, 1},
      {{w, h, 1, false, 0, true}, 1},
      {{w, h, 8, false, 720}, 8},
      {{w, h, 8, true, 0}, 24},
  };
  auto file = std::filesystem::path(testing::TempDir()) / ("depth-" + std::to_string(getpid()) + ".png");
  for (const Case& c : cases) {
    ASSERT_TRUE(tools_test::WriteBlackAndWhitePng(file, c.spec, black));
    std::string error;
    auto p = orbell_print::LoadPicture(file.string(), &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->bitsPerPixel(), c.bpp);
    EXPECT_NEAR(p->dpiX, c.spec.dpi, 0.05);  // pHYs holds whole pixels per metre
    EXPECT_NEAR(p->dpiY, c.spec.dpi, 0.05);
    int stride = (w * c.bpp + 31) / 32 * 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* row = &p->bits[static_cast<size_t>(y) * stride];
        bool ink = c.bpp == 1 ? Black(*p, x, y) : row[x * c.bpp / 8] == 0;
        EXPECT_EQ(ink, black(x, y)) << c.bpp << " bpp at " << x << "," << y;
      }
  }
  std::filesystem::remove(file);
}

}  // namespace
