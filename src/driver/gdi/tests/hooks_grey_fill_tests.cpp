// The driver's own grey fills, dot by dot on the real band bitmap: FillGreyRect's edges and clipping,
// PATCOPY through DrvBitBlt, and DrvPaint inside rectangle and region clips.
#include <string>

#include "driver/gdi/driver_entries.h"
#include "driver/gdi/grey_fill.h"
#include "driver/gdi/surface_objects.h"
#include "hooks_test_support.h"

namespace {

// Grey 128 under the default dithering choice (8x8 threshold matrix one): a dot is white when 128 reaches
// the matrix value; the 8x8 cell repeats across and down.
constexpr BYTE kGrey128Rows[8] = {0x3E, 0x3E, 0x3F, 0xFF, 0xE3, 0xE3, 0xF3, 0xFF};
constexpr int kGrey128 = 128;
constexpr COLORREF kGrey128Colour = 0x808080;

int Grey128Dot(LONG x, LONG y) { return (kGrey128Rows[y % 8] >> (7 - x % 8)) & 1; }
int Grey0Dot(LONG, LONG) { return 0; }

class MODEL_SUITE(GreyFill) : public hookstest::HooksTest {
 protected:
  void SetUp() override {
    HooksTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(p_->halftonePatterns[0].type, 3);  // the default choice's matrix
    ASSERT_GE(band()->sizlBitmap.cx, 64);
    ASSERT_GE(band()->sizlBitmap.cy, 32);
    before_ = hookstest::RandomBandBytes(bandBytes().size());
    fillBand(before_);
  }
  int beforeDot(LONG x, LONG y) const {
    return (before_[static_cast<size_t>(static_cast<ptrdiff_t>(y) * band()->lDelta + x / 8)] >> (7 - x % 8)) & 1;
  }
  // Every dot of the first 64 x 32: the pattern inside `inclusive`, the old dot elsewhere.
  void ExpectFilled(const RECTL& inclusive, int (*pattern)(LONG, LONG), const std::string& what) {
    for (LONG y = 0; y < 32; ++y)
      for (LONG x = 0; x < 64; ++x) {
        bool in = x >= inclusive.left && x <= inclusive.right && y >= inclusive.top && y <= inclusive.bottom;
        ASSERT_EQ(dot(x, y), in ? pattern(x, y) : beforeDot(x, y)) << what << " dot " << x << "," << y;
      }
  }
  std::vector<BYTE> before_;
};

TEST_F(MODEL_SUITE(GreyFill), EdgesKeepTheDotsOutsideTheRectangle) {
  struct Case {
    const char* what;
    RECTL rect;  // inclusive
    RECTL filled;
  };
  const Case cases[] = {
      {"whole byte", {8, 0, 15, 1}, {8, 0, 15, 1}},
      {"left mod 8 = 3, right mod 8 = 4", {3, 2, 12, 3}, {3, 2, 12, 3}},
      {"first and last byte the same", {10, 4, 13, 6}, {10, 4, 13, 6}},
      {"one dot", {16, 7, 16, 7}, {16, 7, 16, 7}},
      {"bytes between, rows past 16", {5, 8, 47, 20}, {5, 8, 47, 20}},
      {"left mod 8 = 7, right mod 8 = 0", {23, 1, 32, 2}, {23, 1, 32, 2}},
      {"right left of left", {20, 0, 19, 5}, {1, 1, 0, 0}},
      {"bottom above top", {0, 5, 10, 4}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    fillBand(before_);
    FillGreyRect(p_, band(), c.rect, kGrey128);
    ExpectFilled(c.filled, Grey128Dot, c.what);
  }
}

TEST_F(MODEL_SUITE(GreyFill), FillsStopAtTheBandsDrawnArea) {
  currentBand().drawnWidth = 61;
  currentBand().drawnHeight = 30;
  FillGreyRect(p_, band(), RECTL{50, 25, 300, 300}, kGrey128);
  ExpectFilled(RECTL{50, 25, 60, 29}, Grey128Dot, "past right and bottom");
  // Left and top of the bitmap are clipped too.
  fillBand(before_);
  FillGreyRect(p_, band(), RECTL{-5, -3, 4, 2}, kGrey128);
  ExpectFilled(RECTL{0, 0, 4, 2}, Grey128Dot, "before left and top");
}

TEST_F(MODEL_SUITE(GreyFill), PatternRowsServeEvenBytesWithTheLowByteAndOddWithTheHigh) {
  BYTE* cell = WorkRegion(p_, kRegionHalftoneB) + ptrdiff_t{77} * 32;
  for (ptrdiff_t r = 0; r < 16; ++r) {
    cell[2 * r] = static_cast<BYTE>(r);
    cell[2 * r + 1] = static_cast<BYTE>(0xF0 | r);
  }
  FillGreyRect(p_, band(), RECTL{0, 14, 31, 17}, 77);
  for (LONG y = 14; y <= 17; ++y) {
    BYTE r = static_cast<BYTE>(y % 16);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row(y)[i], i % 2 ? 0xF0 | r : r) << "row " << y << " byte " << i;
  }
}

TEST_F(MODEL_SUITE(GreyFill), PatCopyWithTrivialClipFillsTheRectangleWithoutItsEdges) {
  auto black = winplat::MakeDitherBrush(0x000000, DrvRealizeBrush, device());
  auto clip = winplat::EngineClip::Trivial(RECTL{0, 0, band()->sizlBitmap.cx, band()->sizlBitmap.cy});
  RECTL rect{10, 0, 18, 2};
  POINTL origin{0, 0};
  winplat::StartEngineRecording();
  EXPECT_EQ(
      DrvBitBlt(device(), nullptr, nullptr, clip.get(), nullptr, &rect, nullptr, nullptr, black.get(), &origin, 0xF0F0),
      TRUE);
  EXPECT_TRUE(winplat::StopEngineRecording().empty());
  ExpectFilled(RECTL{10, 0, 17, 1}, Grey0Dot, "PATCOPY (10, 0, 18, 2)");
}

TEST_F(MODEL_SUITE(GreyFill), PaintFillsRectangleAndRegionClipsWithoutTheirRightAndBottomEdges) {
  auto grey = winplat::MakeDitherBrush(kGrey128Colour, DrvRealizeBrush, device());
  POINTL origin{0, 0};
  auto rect = winplat::EngineClip::Rect(RECTL{20, 3, 37, 9});
  winplat::StartEngineRecording();
  EXPECT_EQ(DrvPaint(device(), rect.get(), grey.get(), &origin, 0x0D0D), TRUE);
  EXPECT_TRUE(winplat::StopEngineRecording().empty());
  ExpectFilled(RECTL{20, 3, 36, 8}, Grey128Dot, "DC_RECT");

  fillBand(before_);
  auto region = winplat::EngineClip::Region({RECTL{0, 0, 10, 4}, RECTL{30, 10, 45, 14}});
  ASSERT_EQ(region.get()->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(DrvPaint(device(), region.get(), grey.get(), &origin, 0x0D0D), TRUE);
  for (LONG y = 0; y < 32; ++y)
    for (LONG x = 0; x < 64; ++x) {
      bool in = (x < 10 && y < 4) || (x >= 30 && x < 45 && y >= 10 && y < 14);
      ASSERT_EQ(dot(x, y), in ? Grey128Dot(x, y) : beforeDot(x, y)) << "DC_COMPLEX dot " << x << "," << y;
    }
}

TEST_F(MODEL_SUITE(GreyFill), PaintLeavesOtherMixesAndTrivialClipsToTheEngine) {
  auto grey = winplat::MakeDitherBrush(kGrey128Colour, DrvRealizeBrush, device());
  auto rect = winplat::EngineClip::Rect(RECTL{20, 3, 37, 9});
  auto trivial = winplat::EngineClip::Trivial(RECTL{0, 0, 64, 32});
  POINTL origin{0, 0};
  winplat::StartEngineRecording();
  DrvPaint(device(), rect.get(), grey.get(), &origin, 0x0606);
  DrvPaint(device(), trivial.get(), grey.get(), &origin, 0x0D0D);
  std::vector<winplat::EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 2u);
  for (const winplat::EngineCall& c : calls) {
    EXPECT_EQ(c.name, "EngPaint");
    EXPECT_EQ(c.dest, band());
  }
  EXPECT_EQ(calls[0].mix, MIX(0x0606));
}

}  // namespace
