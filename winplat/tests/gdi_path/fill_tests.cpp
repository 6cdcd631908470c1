// EngFillPath, EngStrokeAndFillPath and EngPaint: fill rules, the pixel-centre rule, clipping.
#include <winddi.h>
#include <winplat/gdi_control.h>

#include <cmath>
#include <vector>

#include "canvas.h"
#include "gdi/engine_path.h"
#include "testkit/machine_test.h"

namespace {

using PathFillTest = testkit::MachineTest;
using gdi_path_test::Canvas;
using gdi_path_test::Fx;
using gdi_path_test::kCopyPen;
using gdi_path_test::Solid;
using winplat::engine::EnginePath;

// A five-pointed star drawn in one stroke around (cx, cy): its centre pentagon is crossed twice.
void star(EnginePath& path, double cx, double cy, double r) {
  for (int i = 0; i < 5; ++i) {
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    POINTFIX p = Fx(cx + r * std::cos(a), cy + r * std::sin(a));
    if (i == 0)
      path.MoveTo(p);
    else
      path.LineTo(p);
  }
  path.CloseFigure();
}

TEST_F(PathFillTest, StarCentreIsEmptyInAlternateModeAndFilledInWindingMode) {
  struct Case {
    FLONG mode;
    bool centre;
  } cases[] = {{FP_ALTERNATEMODE, false}, {FP_WINDINGMODE, true}};
  for (auto k : cases) {
    Canvas c(64, 64);
    EnginePath path;
    star(path, 32, 32, 30);
    BRUSHOBJ ink = Solid();
    ASSERT_TRUE(EngFillPath(c.so(), path.get(), nullptr, &ink, nullptr, kCopyPen, k.mode));
    SCOPED_TRACE(c.picture());
    EXPECT_EQ(c.inked(32, 32), k.centre);
    EXPECT_EQ(c.inked(36, 34), k.centre);
    EXPECT_TRUE(c.inked(32, 8));    // the upper point
    EXPECT_TRUE(c.inked(14, 26));   // the left point
    EXPECT_FALSE(c.inked(32, 50));  // between the lower points
  }
}

TEST_F(PathFillTest, PixelsWhoseCentresAreInsideAreFilledLeftAndTopEdgesIncluded) {
  struct Case {
    double l, t, r, b;  // the rectangle path, pixels
    RECTL want;         // the pixels filled
  } cases[] = {
      {2, 3, 7, 9, {2, 3, 7, 9}},        {2.5, 3, 7.5, 9, {3, 3, 8, 9}}, {2.25, 3.25, 6.75, 8.75, {3, 4, 7, 9}},
      {2.5, 3.5, 2.75, 9, {0, 0, 0, 0}},  // between two centres
      {-5, -5, 3, 2, {0, 0, 3, 2}},       // off the bitmap
  };
  for (const auto& k : cases) {
    Canvas c(16, 16);
    EnginePath path;
    path.MoveTo(Fx(k.l, k.t));
    path.LineTo(Fx(k.r, k.t));
    path.LineTo(Fx(k.r, k.b));
    path.LineTo(Fx(k.l, k.b));
    path.CloseFigure();
    BRUSHOBJ ink = Solid();
    ASSERT_TRUE(EngFillPath(c.so(), path.get(), nullptr, &ink, nullptr, kCopyPen, FP_ALTERNATEMODE));
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) {
        bool want = x >= k.want.left && x < k.want.right && y >= k.want.top && y < k.want.bottom;
        ASSERT_EQ(c.inked(x, y), want) << k.l << "," << k.t << "," << k.r << "," << k.b << " at " << x << "," << y
                                       << "\n"
                                       << c.picture();
      }
  }
}

void polygon(EnginePath& path, std::initializer_list<POINTFIX> points) {
  bool first = true;
  for (auto p : points) {
    if (first)
      path.MoveTo(p);
    else
      path.LineTo(p);
    first = false;
  }
  path.CloseFigure();
}

TEST_F(PathFillTest, ShapesSharingAnEdgeFillEachPixelOnce) {
  // A square cut along a slanted diagonal, each half filled on its own under XOR: a pixel claimed by
  // both halves would come out empty, one claimed by neither would be missing.
  Canvas halves(24, 24), whole(24, 24);
  EnginePath upper, lower, square;
  polygon(upper, {Fx(2, 2), Fx(20, 2), Fx(2.5, 19)});
  polygon(lower, {Fx(20, 2), Fx(20, 19), Fx(2.5, 19)});
  polygon(square, {Fx(2, 2), Fx(20, 2), Fx(20, 19), Fx(2.5, 19)});
  BRUSHOBJ ink = Solid();
  MIX xor_pen = (R2_XORPEN << 8) | R2_XORPEN;
  ASSERT_TRUE(EngFillPath(halves.so(), upper.get(), nullptr, &ink, nullptr, xor_pen, FP_ALTERNATEMODE));
  ASSERT_TRUE(EngFillPath(halves.so(), lower.get(), nullptr, &ink, nullptr, xor_pen, FP_ALTERNATEMODE));
  ASSERT_TRUE(EngFillPath(whole.so(), square.get(), nullptr, &ink, nullptr, kCopyPen, FP_ALTERNATEMODE));
  EXPECT_EQ(halves.picture(), whole.picture());
  EXPECT_EQ(whole.count(), 18 + 16 * 17);  // the slanted left edge passes x 2 only on the top row
}

TEST_F(PathFillTest, StrokeAndFillDrawsTheOutlineOverTheInterior) {
  Canvas c(16, 16);
  EnginePath path;
  path.MoveTo(Fx(2, 2));
  path.LineTo(Fx(12, 2));
  path.LineTo(Fx(12, 10));
  path.LineTo(Fx(2, 10));
  path.CloseFigure();
  BRUSHOBJ fill = Solid(3), pen = Solid(9);
  ASSERT_TRUE(EngStrokeAndFillPath(c.so(), path.get(), nullptr, nullptr, &pen, nullptr, &fill, nullptr, kCopyPen,
                                   FP_ALTERNATEMODE));
  EXPECT_EQ(c.at(2, 2), 9);
  EXPECT_EQ(c.at(12, 5), 9);  // the outline reaches the right edge the fill stops short of
  EXPECT_EQ(c.at(5, 5), 3);
  EXPECT_EQ(c.at(13, 5), 0);
}

TEST_F(PathFillTest, FillRefusesUnknownModesAndForeignPaths) {
  Canvas c(8, 8);
  EnginePath path;
  path.MoveTo(Fx(0, 0));
  path.LineTo(Fx(4, 4));
  PATHOBJ foreign{};
  BRUSHOBJ ink = Solid();
  SetLastError(0);
  EXPECT_FALSE(EngFillPath(c.so(), path.get(), nullptr, &ink, nullptr, kCopyPen, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(EngFillPath(c.so(), &foreign, nullptr, &ink, nullptr, kCopyPen, FP_ALTERNATEMODE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(PathFillTest, PaintFillsExactlyTheComplexClipRegion) {
  Canvas c(40, 30);
  const std::vector<RECTL> region = {{2, 2, 10, 10}, {20, 2, 30, 12}, {0, 15, 36, 20}};
  auto clip = winplat::EngineClip::Region(region);
  ASSERT_EQ(clip.get()->iDComplexity, DC_COMPLEX);
  BRUSHOBJ ink = Solid();
  ASSERT_TRUE(EngPaint(c.so(), clip.get(), &ink, nullptr, kCopyPen));
  for (LONG y = 0; y < 30; ++y)
    for (LONG x = 0; x < 40; ++x) {
      bool inside = false;
      for (const auto& r : region) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      ASSERT_EQ(c.inked(x, y), inside) << x << "," << y << "\n" << c.picture();
    }
}

}  // namespace
