// Cosmetic lines through EngLineTo and EngStrokePath: end points in every octant, styles, clipping,
// and wide geometric strokes.
#include <winddi.h>
#include <winplat/gdi_control.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "canvas.h"
#include "gdi/engine_path.h"
#include "testkit/machine_test.h"

namespace {

using StrokeTest = testkit::MachineTest;
using gdi_path_test::Canvas;
using gdi_path_test::Fx;
using gdi_path_test::kCopyPen;
using gdi_path_test::Solid;
using winplat::engine::EnginePath;

// From (20, 20) to each end point: one pixel per step of the major axis, the first pixel drawn and
// the last left out, every pixel within half a pixel of the true line.
TEST_F(StrokeTest, LineToDrawsFromTheStartAndLeavesOutTheLastPixel) {
  const POINTL ends[] = {{27, 20}, {27, 23}, {27, 27}, {23, 27}, {20, 27}, {17, 27}, {13, 27},
                         {13, 23}, {13, 20}, {13, 17}, {13, 13}, {17, 13}, {20, 13}, {23, 13},
                         {27, 13}, {27, 17}, {26, 21}, {21, 26}, {14, 25}, {19, 14}};
  for (auto e : ends) {
    Canvas c(40, 40);
    BRUSHOBJ ink = Solid();
    ASSERT_TRUE(EngLineTo(c.so(), nullptr, &ink, 20, 20, e.x, e.y, nullptr, kCopyPen));
    SCOPED_TRACE("to (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")\n" + c.picture());
    LONG dx = e.x - 20, dy = e.y - 20, steps = std::max(std::abs(dx), std::abs(dy));
    EXPECT_TRUE(c.inked(20, 20));
    EXPECT_FALSE(c.inked(e.x, e.y));
    EXPECT_EQ(c.count(), steps);
    for (LONG y = 0; y < c.cy(); ++y)
      for (LONG x = 0; x < c.cx(); ++x) {
        if (!c.inked(x, y)) continue;
        bool x_major = std::abs(dx) >= std::abs(dy);
        double t = x_major ? double(x - 20) / dx : double(y - 20) / dy;
        double minor_off = x_major ? std::abs(y - (20 + t * dy)) : std::abs(x - (20 + t * dx));
        EXPECT_TRUE(t >= 0 && t < 1 && minor_off <= 0.5) << "stray pixel " << x << "," << y;
      }
  }
}

TEST_F(StrokeTest, LineFarBeyondTheBitmapDrawsOnlyItsVisiblePart) {
  Canvas c(40, 10);
  BRUSHOBJ ink = Solid();
  ASSERT_TRUE(EngLineTo(c.so(), nullptr, &ink, -2000000000, 5, 2000000000, 5, nullptr, kCopyPen));
  EXPECT_EQ(c.count(), 40);
  for (LONG x = 0; x < 40; ++x) EXPECT_TRUE(c.inked(x, 5));
}

std::string row_of(const Canvas& c, LONG y, LONG from, LONG to) {
  std::string s;
  for (LONG x = from; x < to; ++x) s += c.inked(x, y) ? '#' : '.';
  return s;
}

TEST_F(StrokeTest, StylesRunAlongTheFigure) {
  FLOAT_LONG dash32[] = {{.l = 3}, {.l = 2}};
  FLOAT_LONG odd[] = {{.l = 2}};
  struct Case {
    const char* name;
    FLONG fl;
    FLOAT_LONG* style;
    ULONG count;
    const char* row;  // pixels 0..13 of a line from x 0 to 14
  } cases[] = {
      {"solid", 0, nullptr, 0, "##############"},
      {"alternate", LA_ALTERNATE, nullptr, 0, "#.#.#.#.#.#.#."},
      {"dash 3 gap 2", LA_STYLED, dash32, 2, "###..###..###."},
      {"starting with the gap", LA_STYLED | LA_STARTGAP, dash32, 2, "...##...##...#"},
      {"odd count repeats", LA_STYLED, odd, 1, "##..##..##..##"},
  };
  for (const auto& k : cases) {
    Canvas c(20, 4);
    EnginePath path;
    path.MoveTo(Fx(0, 1));
    path.LineTo(Fx(14, 1));
    LINEATTRS la{};
    la.fl = k.fl;
    la.pstyle = k.style;
    la.cstyle = k.count;
    BRUSHOBJ ink = Solid();
    ASSERT_TRUE(EngStrokePath(c.so(), path.get(), nullptr, nullptr, &ink, nullptr, &la, kCopyPen)) << k.name;
    EXPECT_EQ(row_of(c, 1, 0, 15), std::string(k.row) + ".") << k.name;
  }
}

TEST_F(StrokeTest, StyleContinuesAroundACornerAndRestartsWithTheNextFigure) {
  Canvas c(12, 12);
  EnginePath path;
  path.MoveTo(Fx(0, 0));
  path.LineTo(Fx(4, 0));
  path.LineTo(Fx(4, 6));
  path.MoveTo(Fx(0, 9));
  path.LineTo(Fx(6, 9));
  FLOAT_LONG dash[] = {{.l = 3}, {.l = 2}};
  LINEATTRS la{};
  la.fl = LA_STYLED;
  la.pstyle = dash;
  la.cstyle = 2;
  BRUSHOBJ ink = Solid();
  ASSERT_TRUE(EngStrokePath(c.so(), path.get(), nullptr, nullptr, &ink, nullptr, &la, kCopyPen));
  std::string column;
  for (LONG y = 0; y < 7; ++y) column += c.inked(4, y) ? '#' : '.';
  EXPECT_EQ(row_of(c, 0, 0, 5), "###..") << c.picture();  // units 0-4
  EXPECT_EQ(column, ".###...") << c.picture();            // units 4-9, then the end point
  EXPECT_EQ(row_of(c, 9, 0, 7), "###..#.") << c.picture();
}

TEST_F(StrokeTest, ClosedFigureDrawsEveryCornerOnceAndClipLimitsIt) {
  EnginePath path;
  path.MoveTo(Fx(2, 2));
  path.LineTo(Fx(9, 2));
  path.LineTo(Fx(9, 7));
  path.LineTo(Fx(2, 7));
  path.CloseFigure();
  BRUSHOBJ ink = Solid();
  {
    Canvas c(12, 10);
    // XOR shows a pixel drawn twice as a hole.
    ASSERT_TRUE(
        EngStrokePath(c.so(), path.get(), nullptr, nullptr, &ink, nullptr, nullptr, (R2_XORPEN << 8) | R2_XORPEN));
    EXPECT_EQ(c.count(), 2 * 7 + 2 * 5) << c.picture();
    for (auto p : {POINTL{2, 2}, POINTL{9, 2}, POINTL{9, 7}, POINTL{2, 7}}) EXPECT_TRUE(c.inked(p.x, p.y));
  }
  {
    Canvas c(12, 10);
    auto clip = winplat::EngineClip::Rect(RECTL{0, 0, 6, 10});
    ASSERT_TRUE(EngStrokePath(c.so(), path.get(), clip.get(), nullptr, &ink, nullptr, nullptr, kCopyPen));
    EXPECT_EQ(c.count(), 4 + 3 + 5) << c.picture();  // the top from x 2, the bottom from x 5, the left side
    EXPECT_FALSE(c.inked(6, 2));
  }
}

// A six-pixel line along y 10 from x 5 to 30: rows 7..12 hold the pixel centres within 3 of the axis
// (row 13 lies on the bottom edge); the cap decides how far past the ends it reaches.
TEST_F(StrokeTest, WideGeometricLineCoversItsWidthAndItsCaps) {
  struct Case {
    ULONG cap;
    LONG left, right;  // columns of the full-width rows
  } cases[] = {{ENDCAP_BUTT, 5, 30}, {ENDCAP_SQUARE, 2, 33}};
  for (auto k : cases) {
    Canvas c(40, 20);
    EnginePath path;
    path.MoveTo(Fx(5, 10));
    path.LineTo(Fx(30, 10));
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.iEndCap = k.cap;
    la.elWidth.e = 6.0f;
    BRUSHOBJ ink = Solid();
    ASSERT_TRUE(EngStrokePath(c.so(), path.get(), nullptr, nullptr, &ink, nullptr, &la, kCopyPen));
    for (LONG y = 0; y < 20; ++y)
      for (LONG x = 0; x < 40; ++x)
        ASSERT_EQ(c.inked(x, y), x >= k.left && x < k.right && y >= 7 && y < 13)
            << "cap " << k.cap << " at " << x << "," << y << "\n"
            << c.picture();
  }
  Canvas c(40, 20);
  EnginePath path;
  path.MoveTo(Fx(5, 10));
  path.LineTo(Fx(30, 10));
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.iEndCap = ENDCAP_ROUND;
  la.elWidth.e = 6.0f;
  BRUSHOBJ ink = Solid();
  ASSERT_TRUE(EngStrokePath(c.so(), path.get(), nullptr, nullptr, &ink, nullptr, &la, kCopyPen));
  EXPECT_TRUE(c.inked(3, 10)) << c.picture();  // inside the round end
  EXPECT_TRUE(c.inked(31, 11)) << c.picture();
  EXPECT_FALSE(c.inked(2, 7)) << c.picture();  // the corner a square cap would fill
  EXPECT_FALSE(c.inked(33, 12)) << c.picture();
}

}  // namespace
