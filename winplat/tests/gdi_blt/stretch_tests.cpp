// EngStretchBlt and EngStretchBltROP: mirroring, the stretch modes on merged pixels, and halftoning.
#include <winddi.h>

#include <cmath>
#include <vector>

#include "bitmap.h"
#include "gdi/engine_xlate.h"
#include "testkit/machine_test.h"

namespace blt_test {
namespace {

using StretchTest = testkit::MachineTest;
using winplat::engine::EngineXlate;
using winplat::engine::PaletteDesc;

TEST_F(StretchTest, InvertedRectanglesMirrorAndLargerOnesRepeatPixels) {
  struct Case {
    RECTL to, from;
    bool mirror_x, mirror_y;
    LONG scale;
  };
  // Mirroring is asked for by swapping the edges of either rectangle: {4,0,0,3} as the destination
  // and {4,0,0,3} as the source both flip left to right. The destination's upper left corner stays
  // at (0,0) in each case.
  const Case cases[] = {
      {{0, 0, 4, 3}, {0, 0, 4, 3}, false, false, 1}, {{4, 0, 0, 3}, {0, 0, 4, 3}, true, false, 1},
      {{0, 3, 4, 0}, {0, 0, 4, 3}, false, true, 1},  {{4, 3, 0, 0}, {0, 0, 4, 3}, true, true, 1},
      {{0, 0, 4, 3}, {4, 0, 0, 3}, true, false, 1},  {{0, 0, 8, 6}, {0, 0, 4, 3}, false, false, 2},
      {{8, 0, 0, 6}, {0, 0, 4, 3}, true, false, 2},  {{0, 6, 8, 0}, {0, 0, 4, 3}, false, true, 2},
  };
  Bitmap src(BMF_8BPP, 4, 3);
  // Pixels get the values 1 to 12, all different and none 0, so a misplaced pixel is recognisable
  // and 0 is left to mean untouched.
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 4; ++x) src.set(x, y, ULONG(y * 4 + x + 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.left << "," << c.to.top << "," << c.to.right << "," << c.to.bottom
                                    << " from " << c.from.left << "," << c.from.right);
    Bitmap dst(BMF_8BPP, 8, 6);
    // Local copies, because the call takes pointers to non-const rectangles and the cases are
    // const.
    RECTL to = c.to, from = c.from;
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                              COLORONCOLOR));
    for (LONG y = 0; y < 3 * c.scale; ++y)
      for (LONG x = 0; x < 4 * c.scale; ++x) {
        // First undoes the enlargement, then the mirroring. With {8,0,0,6}, destination column 7
        // gives sx = 3, which mirrors to source column 0.
        LONG sx = x / c.scale, sy = y / c.scale;
        ASSERT_EQ(dst.get(x, y), src.get(c.mirror_x ? 3 - sx : sx, c.mirror_y ? 2 - sy : sy)) << x << "," << y << "\n"
                                                                                              << dst.picture();
      }
    // The bitmap has 8 x 6 = 48 pixels and the stretch covers 12 times the scale squared: 36 stay
    // 0 at scale 1, and none at scale 2. This catches writes outside the rectangle.
    EXPECT_EQ(dst.count(0), 48 - 12 * c.scale * c.scale);
  }
}

TEST_F(StretchTest, ShrinkingMergesPixelsByTheStretchMode) {
  const ULONG row[8] = {1, 0, 1, 1, 0, 0, 0, 1};
  struct Case {
    ULONG mode;
    ULONG want[4];
  };
  // Each destination pixel merges one pair of the row: (1,0), (1,1), (0,0), (0,1). BLACKONWHITE
  // ands the pair, giving 0 1 0 0; WHITEONBLACK ors it, giving 1 1 0 1.
  const Case cases[] = {{BLACKONWHITE, {0, 1, 0, 0}}, {WHITEONBLACK, {1, 1, 0, 1}}};
  Bitmap src(BMF_1BPP, 8, 1);
  for (LONG x = 0; x < 8; ++x) src.set(x, 0, row[x]);
  RECTL from{0, 0, 8, 1}, to{0, 0, 4, 1};
  for (const auto& c : cases) {
    Bitmap dst(BMF_1BPP, 4, 1);
    ASSERT_TRUE(
        EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, c.mode));
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(dst.get(x, 0), c.want[x]) << "mode " << c.mode << " pixel " << x;
  }
  Bitmap dst(BMF_1BPP, 4, 1);
  ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                            COLORONCOLOR));
  // COLORONCOLOR keeps one pixel of a pair and drops the other. Either choice is accepted, so only
  // the equal pairs pin down a value.
  for (LONG x = 0; x < 4; ++x) EXPECT_TRUE(dst.get(x, 0) == row[2 * x] || dst.get(x, 0) == row[2 * x + 1]) << x;
}

// The second argument is the palette index that means white, which is not always 1. The count is
// made a double before the division, as an integer quotient would be 0 for nearly any picture.
double WhiteShare(const Bitmap& bm, ULONG white) { return double(bm.count(white)) / (bm.cx() * bm.cy()); }

TEST_F(StretchTest, HalftoneOfFlatGreysHasTheirDensity) {
  struct Palette {
    std::vector<ULONG> colours;
    ULONG white;
  };
  // The same two colours in both orders. In the second palette white is index 0, so a halftone
  // that assumed a set bit means white would give the inverse density.
  const Palette palettes[] = {{{RGB(0, 0, 0), RGB(255, 255, 255)}, 1}, {{RGB(255, 255, 255), RGB(0, 0, 0)}, 0}};
  for (const auto& pal : palettes)
    for (int level : {0, 64, 128, 191, 255})
      for (LONG size : {64, 40}) {
        SCOPED_TRACE(testing::Message() << "grey " << level << " onto " << size << " white index " << pal.white);
        Bitmap src(BMF_24BPP, 64, 64), dst(BMF_1BPP, size, size);
        // The multiplication repeats the level in all three channels: 64 becomes 0x404040.
        src.fill(ULONG(level) * 0x010101);
        auto xlo = EngineXlate::Between(PaletteDesc::Of(PAL_BGR), PaletteDesc::Indexed(pal.colours));
        RECTL to{0, 0, size, size}, from{0, 0, 64, 64};
        ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, xlo.get(), nullptr, nullptr, &to, &from,
                                  nullptr, HALFTONE));
        // Level 64 should leave about 0.251 of the pixels white. The tolerance allows for 64 and
        // 40 not being whole multiples of every possible pattern size; at 40 x 40 it amounts to 48
        // pixels.
        EXPECT_NEAR(WhiteShare(dst, pal.white), level / 255.0, 0.03);
      }
}

TEST_F(StretchTest, HalftoneAveragesTheAreaItShrinks) {
  Bitmap src(BMF_1BPP, 64, 64), dst(BMF_1BPP, 32, 32);
  // Each 2 x 2 block holds two black and two white pixels, so its average is exactly half. Picking
  // one fixed pixel from each block would instead give a picture that is all black or all white.
  for (LONG y = 0; y < 64; ++y)
    for (LONG x = 0; x < 64; ++x) src.set(x, y, (x + y) % 2);
  RECTL to{0, 0, 32, 32}, from{0, 0, 64, 64};
  auto xlo = EngineXlate::Between(PaletteDesc::Default(BMF_1BPP), PaletteDesc::Default(BMF_1BPP));
  ASSERT_TRUE(
      EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, xlo.get(), nullptr, nullptr, &to, &from, nullptr, HALFTONE));
  EXPECT_NEAR(WhiteShare(dst, 1), 0.5, 0.03);
}

TEST_F(StretchTest, HalftonePatternFollowsTheHalftoneOrigin) {
  Bitmap src(BMF_24BPP, 16, 16), at_zero(BMF_1BPP, 16, 16), shifted(BMF_1BPP, 16, 16);
  // A grey between the extremes, so that the halftone has to mix both colours and its pattern can
  // be seen to move.
  src.fill(0x606060);
  RECTL to{0, 0, 16, 16}, from{0, 0, 16, 16};
  POINTL zero{0, 0}, org{3, 5};
  ASSERT_TRUE(
      EngStretchBlt(at_zero.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &zero, &to, &from, nullptr, HALFTONE));
  ASSERT_TRUE(
      EngStretchBlt(shifted.so(), src.so(), nullptr, nullptr, nullptr, nullptr, &org, &to, &from, nullptr, HALFTONE));
  // Without both colours present the comparison below would prove nothing, since a flat picture
  // equals any shifted copy of itself.
  ASSERT_GT(at_zero.count(1), 0);
  ASSERT_GT(at_zero.count(0), 0);
  // Moving the origin to (3,5) moves the pattern by the same amount, so (3,5) must match (0,0) of
  // the unshifted picture. The loops start at the origin because smaller coordinates would read
  // outside at_zero.
  for (LONG y = 5; y < 16; ++y)
    for (LONG x = 3; x < 16; ++x) ASSERT_EQ(shifted.get(x, y), at_zero.get(x - 3, y - 5)) << x << "," << y;
}

TEST_F(StretchTest, StretchBltRopCombinesTheStretchedSourceWithTheDestination) {
  Bitmap src(BMF_8BPP, 2, 2), dst(BMF_8BPP, 4, 4);
  // Writes 0xF1, 0xF2, 0xF4 and 0xF8. ROP 0x88 ands them with the destination 0x3C, giving 0x30,
  // 0x30, 0x34 and 0x38, which are neither the plain source nor the old destination.
  for (LONG i = 0; i < 4; ++i) src.set(i % 2, i / 2, 0xF0u | ULONG(1 << i));
  dst.fill(0x3C);
  RECTL to{0, 0, 4, 4}, from{0, 0, 2, 2};
  ASSERT_TRUE(EngStretchBltROP(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                               COLORONCOLOR, nullptr, 0x8888));
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) ASSERT_EQ(dst.get(x, y), src.get(x / 2, y / 2) & 0x3C) << x << "," << y;
}

TEST_F(StretchTest, MaskedStretchLeavesPixelsUnderZeroBits) {
  Bitmap src(BMF_8BPP, 4, 4), mask(BMF_1BPP, 6, 6), dst(BMF_8BPP, 8, 8);
  src.fill(9);
  dst.fill(2);
  // Neighbouring mask bits differ, so a mask offset that is wrong by one in a single direction
  // inverts the result.
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 6; ++x) mask.set(x, y, (x + y) % 2);
  RECTL to{0, 0, 8, 8}, from{0, 0, 4, 4};
  POINTL at_mask{1, 2};  // the mask pixel under the source rectangle's upper left pixel
  ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &to, &from, &at_mask,
                            COLORONCOLOR));
  // The mask is stretched along with the source, so one mask bit rules a 2 x 2 block. Destination
  // (0,0) uses mask (1,2), which is 1, and becomes 9; (2,0) uses mask (2,2), which is 0, and keeps
  // 2.
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) ASSERT_EQ(dst.get(x, y), mask.get(x / 2 + 1, y / 2 + 2) ? 9u : 2u) << x << "," << y;
}

TEST_F(StretchTest, UnknownModeOrMissingRectangleFails) {
  Bitmap src(BMF_8BPP, 2, 2), dst(BMF_8BPP, 4, 4);
  RECTL to{0, 0, 4, 4}, from{0, 0, 2, 2};
  // The values just below BLACKONWHITE (1) and just above HALFTONE (4).
  for (ULONG mode : {0u, 5u}) {
    SetLastError(0);
    EXPECT_FALSE(
        EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, mode));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_FALSE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &from, nullptr,
                             HALFTONE));
}

}  // namespace
}  // namespace blt_test
