// Blits under clip objects, colour translation from every source depth, overlapping copies and
// bottom-up bitmaps.
#include <winddi.h>
#include <winplat/gdi_control.h>

#include <random>
#include <vector>

#include "bitmap.h"
#include "gdi/engine_span.h"
#include "gdi/engine_xlate.h"
#include "testkit/machine_test.h"

namespace blt_test {
namespace {

using BltTest = testkit::MachineTest;
using winplat::EngineClip;
using winplat::engine::EngineXlate;
using winplat::engine::PaletteDesc;

// Half-open on both axes: the left and top edges belong to the rectangle, the right and bottom
// ones do not. For {3,2,9,6} the pixel (8,5) is in and (9,5) is out, and an empty or inverted
// rectangle contains no pixel.
bool In(const RECTL& r, LONG x, LONG y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Builds 32 separate cells, one pixel wide and two high, over a 16 x 8 area. The start column
// alternates by band, so rows 0-1 use columns 0, 2, 4 and rows 2-3 use 1, 3, 5. The cells come out
// sorted by top and then by left, and none overlap.
std::vector<RECTL> Checkerboard() {
  std::vector<RECTL> cells;
  for (LONG y = 0; y < 8; y += 2)
    for (LONG x = (y / 2) % 2; x < 16; x += 2) cells.push_back(RECTL{x, y, x + 1, y + 2});
  return cells;
}

TEST_F(BltTest, DrawingStaysInsideTheClipAndTheTargetRectangle) {
  struct Case {
    const char* name;
    EngineClip clip;
    std::vector<RECTL> inside;  // empty: nothing clipped away
  };
  std::vector<Case> cases;
  cases.push_back({"trivial", EngineClip::Trivial(RECTL{0, 0, 16, 8}), {}});
  cases.push_back({"rect", EngineClip::Rect(RECTL{3, 2, 9, 6}), {RECTL{3, 2, 9, 6}}});
  // The first and third rectangles stick out of the target below on purpose. With columns 2 to 11
  // as the target, {1,1,4,3} may paint only columns 2 and 3, and {10,5,15,7} only 10 and 11.
  std::vector<RECTL> three{{1, 1, 4, 3}, {6, 0, 8, 8}, {10, 5, 15, 7}};
  cases.push_back({"complex", EngineClip::Region(three), three});
  cases.push_back({"many rectangles", EngineClip::Region(Checkerboard()), Checkerboard()});
  const RECTL target{2, 0, 12, 8};
  BRUSHOBJ ink{9, nullptr, 0};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool span_writer : {false, true}) {
      // A new bitmap for each run, because the check relies on untouched pixels reading 0.
      Bitmap dst(BMF_8BPP, 16, 8);
      RECTL rect = target;
      // Both branches must paint the same picture. R2_COPYPEN in both bytes of the mix and PATCOPY
      // (0xF0) in both bytes of the ROP4 each store the brush colour 9 and ignore what was there
      // before.
      if (span_writer)
        ASSERT_TRUE(winplat::engine::FillRectsClipped(dst.so(), c.clip.get(), {&rect, 1}, &ink, nullptr,
                                                      R2_COPYPEN << 8 | R2_COPYPEN));
      else
        ASSERT_TRUE(EngBitBlt(dst.so(), nullptr, nullptr, c.clip.get(), nullptr, &rect, nullptr, nullptr, &ink, nullptr,
                              0xF0F0));
      for (LONG y = 0; y < 8; ++y)
        for (LONG x = 0; x < 16; ++x) {
          // An empty list stands for the whole bitmap, so the trivial clip leaves only the target
          // as a limit. In the "rect" case (2,2) lies in the target but not in the clip and must
          // stay 0, while (3,2) lies in both and becomes 9.
          bool clipped_in = c.inside.empty();
          for (const auto& r : c.inside) clipped_in |= In(r, x, y);
          ASSERT_EQ(dst.get(x, y), In(target, x, y) && clipped_in ? 9u : 0u) << x << "," << y << "\n" << dst.picture();
        }
    }
  }
}

// Colours of the destination's palette, by index.
const std::vector<ULONG> kDestColours = {RGB(0, 0, 0),   RGB(255, 0, 0),     RGB(0, 255, 0),
                                         RGB(0, 0, 255), RGB(255, 255, 255), RGB(128, 128, 128)};

TEST_F(BltTest, SourcesOfEveryDepthTranslateToTheNearestDestinationColour) {
  struct Case {
    ULONG format;
    PaletteDesc palette;
    std::vector<ULONG> pixels;   // source values
    std::vector<ULONG> indices;  // destination indices they become
  };
  // Only the first entry matches a destination colour exactly. The others need a nearest match:
  // (250,10,0) goes to red at 1, (0,0,200) to blue at 3 and (120,130,125) to grey at 5.
  const PaletteDesc four = PaletteDesc::Indexed({RGB(0, 0, 0), RGB(250, 10, 0), RGB(0, 0, 200), RGB(120, 130, 125)});
  // The 1 bpp palette is white first, so source bit 0 must become index 4 and not black. The two
  // direct-colour rows use opposite byte orders: red is 0xFF0000 under PAL_BGR but 0x0000FF under
  // PAL_RGB, and both must give index 1.
  const Case cases[] = {
      {BMF_1BPP, PaletteDesc::Indexed({RGB(255, 255, 255), RGB(0, 0, 0)}), {0, 1}, {4, 0}},
      {BMF_4BPP, four, {3, 2, 1, 0}, {5, 3, 1, 0}},
      {BMF_8BPP, four, {0, 1, 2, 3}, {0, 1, 3, 5}},
      {BMF_16BPP, PaletteDesc::Bitfields(0xF800, 0x07E0, 0x001F), {0xF800, 0x07E0, 0x001F, 0xFFFF}, {1, 2, 3, 4}},
      {BMF_24BPP, PaletteDesc::Of(PAL_BGR), {0xFF0000, 0x00FF00, 0x0000F0, 0x7F8081}, {1, 2, 3, 5}},
      {BMF_32BPP, PaletteDesc::Of(PAL_RGB), {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    LONG n = LONG(c.pixels.size());
    Bitmap src(c.format, n, 1), dst(BMF_8BPP, n, 1);
    for (LONG x = 0; x < n; ++x) src.set(x, 0, c.pixels[size_t(x)]);
    // The source side of the translation is the case's own palette or channel masks; the
    // destination side is the same for each case. That is why one list of indices can be compared
    // across all depths.
    auto xlo = EngineXlate::Between(c.palette, PaletteDesc::Indexed(kDestColours));
    RECTL rect{0, 0, n, 1};
    POINTL from{0, 0};
    ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xlo.get(), &rect, &from));
    for (LONG x = 0; x < n; ++x) EXPECT_EQ(dst.get(x, 0), c.indices[size_t(x)]) << x;
  }
}

TEST_F(BltTest, OneBitCopiesFollowTheTranslationTable) {
  // Indexed by the source bit. The first table is a plain copy and the second an inversion; the
  // last two give one constant whatever the source holds.
  const std::vector<ULONG> tables[] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
  std::mt19937 rng(2);
  Bitmap src(BMF_1BPP, 37, 3);
  src.fill_random(rng);
  for (const auto& table : tables) {
    SCOPED_TRACE(testing::Message() << table[0] << table[1]);
    Bitmap dst(BMF_1BPP, 40, 3);
    // Random content makes a stray write next to the copied columns visible, which a zeroed bitmap
    // could hide when the written bit is also 0.
    dst.fill_random(rng);
    std::vector<ULONG> before;
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 40; ++x) before.push_back(dst.get(x, y));
    auto xlo = EngineXlate::Table(table);
    // The source starts at column 2 and the destination at column 3, so the bits must be shifted
    // by one on the way and neither end of the run falls on a byte boundary.
    RECTL rect{3, 0, 39, 3};
    POINTL from{2, 0};
    ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, xlo.get(), &rect, &from));
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 40; ++x) {
        // Destination column x reads source column x - 3 + 2 = x - 1. Column 37 takes the last
        // source column, 36. Column 38 is inside the rectangle but would need source column 37,
        // which does not exist, so it keeps its old bit. The test also keeps src.get within the
        // bitmap.
        bool copied = x >= 3 && x - 1 < 37;
        ASSERT_EQ(dst.get(x, y), copied ? table[src.get(x - 1, y)] : before[size_t(y * 40 + x)]) << x << "," << y;
      }
  }
}

TEST_F(BltTest, XlateObjectAnswersColoursAndPalettes) {
  auto to_index = EngineXlate::Between(PaletteDesc::Of(PAL_BGR), PaletteDesc::Indexed(kDestColours));
  // Under PAL_BGR blue is the low byte, so 0x0000FF is blue (index 3), not red (index 1).
  EXPECT_EQ(XLATEOBJ_iXlate(to_index.get(), 0x00FF00), 2u);
  EXPECT_EQ(XLATEOBJ_iXlate(to_index.get(), 0x0000FF), 3u);
  auto table = EngineXlate::Table({7, 9});
  EXPECT_EQ(XLATEOBJ_iXlate(table.get(), 1), 9u);
  EXPECT_EQ(table.get()->flXlate & XO_TABLE, ULONG(XO_TABLE));

  auto mono = EngineXlate::Between(PaletteDesc::Indexed({RGB(0, 0, 0), RGB(255, 255, 255)}), PaletteDesc::Of(PAL_BGR));
  // A count of zero with no buffer asks how many entries the palette has.
  EXPECT_EQ(XLATEOBJ_cGetPalette(mono.get(), XO_SRCPALETTE, 0, nullptr), 2u);
  // The 0xAA filler shows how far each call writes: asking for one entry must leave pal[1] alone,
  // and asking for three of a two-entry palette returns 2.
  ULONG pal[3] = {0xAA, 0xAA, 0xAA};
  EXPECT_EQ(XLATEOBJ_cGetPalette(mono.get(), XO_SRCPALETTE, 1, pal), 1u);
  EXPECT_EQ(pal[0], 0u);
  EXPECT_EQ(pal[1], 0xAAu);
  EXPECT_EQ(XLATEOBJ_cGetPalette(mono.get(), XO_SRCPALETTE, 3, pal), 2u);
  EXPECT_EQ(pal[1], 0xFFFFFFu);
  auto fields = EngineXlate::Between(PaletteDesc::Bitfields(0xF800, 0x07E0, 0x001F), PaletteDesc::Of(PAL_BGR));
  // For a bitfields source the three values are the channel masks in red, green, blue order, so
  // the buffer needs room for three.
  EXPECT_EQ(XLATEOBJ_cGetPalette(fields.get(), XO_SRCBITFIELDS, 3, pal), 3u);
  EXPECT_EQ(pal[0], 0xF800u);
  EXPECT_EQ(pal[2], 0x001Fu);
  // A zeroed object that EngineXlate did not make. The last error is cleared first so that the
  // expected code must come from this call.
  XLATEOBJ foreign{};
  SetLastError(0);
  EXPECT_EQ(XLATEOBJ_cGetPalette(&foreign, XO_SRCPALETTE, 3, pal), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(BltTest, OverlappingCopiesOnOneSurfaceReadTheOriginalPixels) {
  // The destination starts at (4,4), so these start points put the source up and left of it, down
  // and right, straight above, and down and left. A single fixed copy direction would overwrite
  // pixels in some of these cases before they were read.
  for (POINTL from : {POINTL{2, 3}, POINTL{6, 5}, POINTL{4, 1}, POINTL{3, 6}}) {
    SCOPED_TRACE(testing::Message() << from.x << "," << from.y);
    std::mt19937 rng(11);
    Bitmap bm(BMF_8BPP, 16, 16);
    bm.fill_random(rng);
    std::vector<ULONG> before;
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) before.push_back(bm.get(x, y));
    RECTL rect{4, 4, 12, 12};
    ASSERT_TRUE(EngCopyBits(bm.so(), bm.so(), nullptr, nullptr, &rect, &from));
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) {
        bool moved = In(rect, x, y);
        // From (2,3), destination pixel (6,5) takes source pixel (4,4), which is itself
        // overwritten by the same copy. Comparing with the snapshot proves that the old value was
        // used. Pixels outside the rectangle map to themselves.
        LONG sx = moved ? x - 4 + from.x : x, sy = moved ? y - 4 + from.y : y;
        ASSERT_EQ(bm.get(x, y), before[size_t(sy * 16 + sx)]) << x << "," << y;
      }
  }
}

TEST_F(BltTest, BottomUpAndTopDownBitmapsCopyRowForRow) {
  for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_24BPP, BMF_32BPP}) {
    SCOPED_TRACE(format);
    std::mt19937 rng(format);
    // Thirteen pixels leave a part-used last byte at 1 and 4 bpp and row padding at 24 bpp (39
    // bytes in a 40-byte row).
    Bitmap src(format, 13, 5, /*top_down=*/false), dst(format, 13, 5, /*top_down=*/true);
    // Guards the premise: a negative lDelta means that the next row down lies at a lower address.
    // If both bitmaps ran the same way, a copy in memory order would pass too.
    ASSERT_LT(src.so()->lDelta, 0);
    src.fill_random(rng);
    RECTL rect{0, 0, 13, 5};
    POINTL from{0, 0};
    ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, &from));
    for (LONG y = 0; y < 5; ++y)
      for (LONG x = 0; x < 13; ++x) ASSERT_EQ(dst.get(x, y), src.get(x, y)) << x << "," << y;
  }
}

TEST_F(BltTest, CopyFromOutsideTheSourceLeavesThoseDestinationPixels) {
  Bitmap src(BMF_8BPP, 4, 4), dst(BMF_8BPP, 8, 8);
  src.fill(3);
  dst.fill(1);
  RECTL rect{0, 0, 8, 8};
  // Source pixel (0,0) lands at (2,1), so the 4 x 4 source covers {2,1,6,5} of the destination.
  // The call still succeeds, and the rest of the 8 x 8 rectangle keeps its 1s.
  POINTL from{-2, -1};
  ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, &from));
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) ASSERT_EQ(dst.get(x, y), In(RECTL{2, 1, 6, 5}, x, y) ? 3u : 1u) << x << "," << y;
}

}  // namespace
}  // namespace blt_test
