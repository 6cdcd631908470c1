// The raster command, mirroring and the centre stripe, checked against the command table and plain
// per-dot references.
#include <gtest/gtest.h>

#include "driver/gdi/raster_line.h"
#include "gdi_test_support.h"
#include "testkit/strings.h"

namespace {

bool DotOf(const std::vector<BYTE>& line, int k) { return (line[k / 8] >> (7 - k % 8)) & 1; }

class MODEL_SUITE(RasterLine) : public gditest::PdevTest {};

// Densities by resolution: 20 at 180, 13 at 270, 10 at 360, 0 at 300.
TEST_F(MODEL_SUITE(RasterLine), HeaderCarriesDensityAndRoundedDotCount) {
  const BYTE density = kModelDpi == 360 ? 0x0A : 0x00;
  struct Case { int dots; BYTE lo, hi; size_t bytes; };
  const Case cases[] = {{233, 0xF0, 0x00, 30}, {240, 0xF0, 0x00, 30}, {1, 0x08, 0x00, 1}, {2049, 0x08, 0x08, 257}};
  OpenJob();
  std::vector<BYTE> want;
  for (const Case& c : cases) {
    std::vector<BYTE> line = gditest::RandomBytes(c.bytes, static_cast<unsigned>(c.dots));
    EXPECT_TRUE(WriteRasterLine(pdev_.get(), line.data(), c.dots));
    want.insert(want.end(), {0x1B, 0x2E, 0x00, density, density, 0x01, c.lo, c.hi});
    want.insert(want.end(), line.begin(), line.end());
  }
  EXPECT_TRUE(testkit::BytesEqual(want, FinishJob()));
}

TEST(MODEL_SUITE(RasterLineFacts), ResolutionTables) {
  struct Case { int dpi; BYTE density; int stripe, tenMm, half; };
  const Case cases[] = {{180, 20, 14, 71, 7}, {270, 13, 21, 106, 11}, {300, 0, 24, 118, 12},
                        {360, 10, 28, 141, 14}, {600, 0, 0, 0, 24}};
  for (const Case& c : cases) {
    EXPECT_EQ(RasterDensity(c.dpi), c.density) << c.dpi;
    EXPECT_EQ(CentreStripeWidth(c.dpi), c.stripe) << c.dpi;
    EXPECT_EQ(TenMillimetreLines(c.dpi), c.tenMm) << c.dpi;
    EXPECT_EQ(CentreStripeHalfWidth(c.dpi), c.half) << c.dpi;
  }
}

TEST(MODEL_SUITE(MirrorLine), NineDotsReverseIntoTwoBytes) {
  const BYTE src[2] = {0b10110010, 0b10000000};  // dots 0, 2, 3, 6, 8
  BYTE dst[2] = {0xFF, 0xFF};
  MirrorRasterLine(src, 9, dst, 0);
  EXPECT_EQ(dst[0], 0b10100110);  // dots 0, 2, 5, 6
  EXPECT_EQ(dst[1], 0x80);        // dot 8; the 7 pad bits are 0
}

// Dot k of an a-dot line lands on dot b + a - 1 - k; what lies past the written bytes is dropped.
TEST(MODEL_SUITE(MirrorLine), MatchesPerDotReferenceAtEveryOffset) {
  for (int a : {1, 7, 8, 9, 233, 240}) {
    std::vector<BYTE> src = gditest::RandomBytes(static_cast<size_t>((a + 7) / 8), static_cast<unsigned>(a));
    int n = (a + 7) / 8;
    for (int b = 0; b < 8 * n + 9; ++b) {
      std::vector<BYTE> dst(static_cast<size_t>(n + 2), 0);
      MirrorRasterLine(src.data(), a, dst.data(), b);
      int count = n - b / 8;
      for (int d = 0; d < 8 * (n + 2); ++d) {
        bool want = false;
        int k = a - 1 - (d - b);
        if (count > 0 && d >= b && d < 8 * (b / 8 + count) && k >= 0 && k < a) want = DotOf(src, k);
        ASSERT_EQ(DotOf(dst, d), want) << "a " << a << " b " << b << " d " << d;
      }
    }
  }
}

TEST(MODEL_SUITE(CentreStripe), ClearsTheStripeForEveryStartInAByte) {
  struct Case { int dpi, half, width; };
  for (Case c : {Case{300, 12, 24}, Case{270, 11, 21}, Case{360, 14, 28}, Case{180, 7, 14}}) {
    for (int a = 226; a < 242; ++a) {
      std::vector<BYTE> line(32, 0xFF);
      BlankCentreStripe(line.data(), a, c.half, c.dpi);
      int s = (a + 1) / 2 - c.half;
      for (int d = 0; d < 256; ++d) ASSERT_EQ(DotOf(line, d), !(d >= s && d < s + c.width)) << a << " " << d;
    }
  }
  std::vector<BYTE> line(32, 0xFF);
  BlankCentreStripe(line.data(), 233, 12, 300);
  for (int d = 0; d < 233; ++d) EXPECT_EQ(DotOf(line, d), d < 105 || d > 128) << d;
  std::vector<BYTE> shortLine(2, 0xFF);
  BlankCentreStripe(shortLine.data(), 10, 12, 300);  // shorter than twice the half width
  EXPECT_EQ(shortLine[0], 0xFF);
  EXPECT_EQ(shortLine[1], 0xFF);
}

TEST(MODEL_SUITE(LinePlacement), PadDropShiftAndBlankStart) {
  std::vector<BYTE> line = {0x01, 0x80};  // 9 dots behind 7 pad bits: dots 0 and 1 set
  DropPadBits(line.data(), 9);
  EXPECT_EQ(line[0], 0xC0);
  EXPECT_EQ(line[1], 0x00);
  const BYTE src[2] = {0xFF, 0x80};  // 9 dots
  std::vector<BYTE> dst(4, 0xAA);
  ShiftedPlacement(src, 9, dst.data(), 24, 11);
  for (int d = 0; d < 24; ++d) EXPECT_EQ(DotOf(dst, d), d >= 11 && d < 20) << d;
  std::vector<BYTE> out(2, 0);
  BlankStartPlacement(src, 9, out.data(), 3, false);
  for (int d = 0; d < 9; ++d) EXPECT_EQ(DotOf(out, d), d >= 3) << d;
}

TEST_F(MODEL_SUITE(RasterLine), PacketsAroundALabel) {
  OpenJob();
  PDEV* p = pdev_.get();
  WriteLabelLengthPacket(p, 0x00012345);
  WriteLeadPacket(p, 0x1FF);
  WriteBlankFeed(p, 0);
  WriteBlankFeed(p, 0x0102);
  WritePageEnd(p);
  WriteJobEnd(p);
  const std::vector<BYTE> want = {0x1B, 0x7B, 0x07, 0x4C, 0x45, 0x23, 0x01, 0x00, 0xB5, 0x7D,
                                  0x1B, 0x7B, 0x05, 0x54, 0xFF, 0x01, 0x54, 0x7D,
                                  0x1B, 0x28, 0x76, 0x02, 0x00, 0x02, 0x01,
                                  0x0C, 0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D};
  EXPECT_TRUE(testkit::BytesEqual(want, FinishJob()));
}

// No row of either model carries a paper code of 320 to 325: every code gives width and margin 0.
TEST_F(MODEL_SUITE(RasterLine), PaperRowDotsOfCodes320To325) {
  for (int code : {262, 263, 319, 320, 321, 325, 326}) {
    dm_->dmPublic.dmPaperSize = static_cast<short>(code);
    PAPER_ROW_DOTS dots = PaperRowDots320(pdev_.get());
    EXPECT_EQ(dots.width, 0) << code;
    EXPECT_EQ(dots.margin1, 0) << code;
  }
}

// Neither model's table holds a 320-325 row today, so the conversion itself is checked on a row made here:
// 24.0 mm with a 1.5 mm first margin is 283 and 17 dots at 300 dpi, 340 and 21 at 360 dpi.
TEST_F(MODEL_SUITE(RasterLine), PaperRowDotsOfARowInTenthsOfAMillimetre) {
  TAPE_TABLE row{.stringId = 1, .paperCode = 320, .width = 240, .length = 0, .margin1 = 15, .margin2 = 0,
                 .margin3 = 15, .margin4 = 0, .flags = 0};
  PAPER_ROW_DOTS at300 = PaperRowDotsOf(row, 300), at360 = PaperRowDotsOf(row, 360), none = PaperRowDotsOf(row, 0);
  EXPECT_EQ(at300.width, 283);
  EXPECT_EQ(at300.margin1, 17);
  EXPECT_EQ(at360.width, 340);
  EXPECT_EQ(at360.margin1, 21);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.margin1, 0);
}

}  // namespace
