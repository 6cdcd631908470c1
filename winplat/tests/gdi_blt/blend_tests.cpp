// EngAlphaBlend, EngGradientFill, EngTransparentBlt and EngPlgBlt.
#include <winddi.h>

#include <cmath>
#include <vector>

#include "bitmap.h"
#include "gdi/engine_xlate.h"
#include "testkit/machine_test.h"

namespace blt_test {
namespace {

using BlendTest = testkit::MachineTest;
using winplat::engine::EngineXlate;
using winplat::engine::PaletteDesc;

ULONG Channel(ULONG bgr, int shift) { return (bgr >> shift) & 0xFF; }

TEST_F(BlendTest, AlphaBlendFollowsTheConstantAndPremultipliedFormulas) {
  struct Case {
    BYTE constant;
    bool per_pixel;
    ULONG src;  // 0xAARRGGBB
    ULONG dst;  // 0x00RRGGBB
  };
  const Case cases[] = {
      {0, false, 0x00FF8040, 0x00204060},  {255, false, 0x00FF8040, 0x00204060}, {128, false, 0x00FF8040, 0x00204060},
      {255, true, 0x00000000, 0x00C8C8C8}, {255, true, 0xFF102030, 0x00C8C8C8},  {255, true, 0x80404040, 0x00C8C8C8},
      {128, true, 0x80404040, 0x00C8C8C8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.constant) << " " << c.per_pixel << " " << std::hex << c.src);
    Bitmap src(BMF_32BPP, 2, 2), dst(BMF_32BPP, 2, 2);
    src.fill(c.src);
    dst.fill(c.dst);
    BLENDOBJ blend{{AC_SRC_OVER, 0, c.constant, BYTE(c.per_pixel ? AC_SRC_ALPHA : 0)}};
    RECTL to{0, 0, 2, 2}, from{0, 0, 2, 2};
    ASSERT_TRUE(EngAlphaBlend(dst.so(), src.so(), nullptr, nullptr, &to, &from, &blend));
    double sca = c.constant / 255.0, sa = c.per_pixel ? (c.src >> 24) / 255.0 * sca : sca;
    for (int shift : {0, 8, 16}) {
      double s = Channel(c.src, shift), d = Channel(c.dst, shift);
      double want = c.per_pixel ? s * sca + d * (1 - sa) : s * sca + d * (1 - sca);
      EXPECT_NEAR(double(Channel(dst.get(1, 1), shift)), want, 1.0) << "channel at bit " << shift;
    }
  }
}

TRIVERTEX Vertex(LONG x, LONG y, COLORREF c) {
  return TRIVERTEX{x, y, COLOR16(GetRValue(c) << 8), COLOR16(GetGValue(c) << 8), COLOR16(GetBValue(c) << 8), 0};
}
ULONG Bgr(COLORREF c) { return ULONG(GetRValue(c)) << 16 | ULONG(GetGValue(c)) << 8 | GetBValue(c); }

TEST_F(BlendTest, GradientRectanglesRunFromOneVertexColourToTheOther) {
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  for (ULONG mode : {ULONG(GRADIENT_FILL_RECT_H), ULONG(GRADIENT_FILL_RECT_V)}) {
    SCOPED_TRACE(mode);
    Bitmap dst(BMF_32BPP, 12, 12);
    TRIVERTEX v[2] = {Vertex(1, 1, red), Vertex(11, 11, blue)};
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr, mode));
    bool h = mode == GRADIENT_FILL_RECT_H;
    EXPECT_EQ(dst.get(1, 1), Bgr(red));
    EXPECT_EQ(dst.get(10, 10), Bgr(blue));
    EXPECT_EQ(dst.get(h ? 1 : 5, h ? 5 : 1), Bgr(red));
    EXPECT_EQ(dst.get(h ? 10 : 5, h ? 5 : 10), Bgr(blue));
    for (LONG i = 2; i < 10; ++i) {
      ULONG prev = dst.get(h ? i - 1 : 4, h ? 4 : i - 1), cur = dst.get(h ? i : 4, h ? 4 : i);
      EXPECT_LE(Channel(cur, 16), Channel(prev, 16)) << i;
      EXPECT_GE(Channel(cur, 0), Channel(prev, 0)) << i;
    }
    EXPECT_EQ(dst.count(0), 144 - 100);
    EXPECT_EQ(dst.get(0, 0), 0u);
    EXPECT_EQ(dst.get(11, 11), 0u);
  }
}

TEST_F(BlendTest, GradientTrianglesCarryTheVertexColoursAndStayInside) {
  Bitmap dst(BMF_32BPP, 16, 16);
  TRIVERTEX v[3] = {Vertex(1, 1, RGB(255, 0, 0)), Vertex(14, 1, RGB(0, 255, 0)), Vertex(1, 14, RGB(0, 0, 255))};
  GRADIENT_TRIANGLE mesh{0, 1, 2};
  ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 3, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(dst.get(1, 1), Bgr(RGB(255, 0, 0)));
  EXPECT_EQ(dst.get(14, 1), Bgr(RGB(0, 255, 0)));
  EXPECT_EQ(dst.get(1, 14), Bgr(RGB(0, 0, 255)));
  EXPECT_EQ(dst.get(14, 14), 0u);
  EXPECT_EQ(dst.get(10, 10), 0u);
  EXPECT_NE(dst.get(5, 5), 0u);
  GRADIENT_TRIANGLE bad{0, 1, 3};
  SetLastError(0);
  EXPECT_FALSE(EngGradientFill(dst.so(), nullptr, nullptr, v, 3, &bad, 1, nullptr, nullptr, GRADIENT_FILL_TRIANGLE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(BlendTest, GradientOntoOneBitIsHalftoned) {
  Bitmap dst(BMF_1BPP, 32, 32);
  TRIVERTEX v[2] = {Vertex(0, 0, RGB(128, 128, 128)), Vertex(32, 32, RGB(128, 128, 128))};
  GRADIENT_RECT mesh{0, 1};
  ASSERT_TRUE(EngGradientFill(dst.so(), nullptr, nullptr, v, 2, &mesh, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
  EXPECT_NEAR(dst.count(1) / 1024.0, 128 / 255.0, 0.03);
}

TEST_F(BlendTest, TransparentBltSkipsTheTransparentSourceValue) {
  Bitmap src(BMF_8BPP, 4, 4), dst(BMF_8BPP, 8, 8);
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) src.set(x, y, (x + y) % 3 == 0 ? 5 : 2);
  dst.fill(7);
  std::vector<ULONG> table(256, 0);
  table[2] = 4;
  table[5] = 6;
  auto xlo = EngineXlate::Table(table);
  RECTL to{0, 0, 8, 8}, from{0, 0, 4, 4};
  ASSERT_TRUE(EngTransparentBlt(dst.so(), src.so(), nullptr, xlo.get(), &to, &from, 5, 0));
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) ASSERT_EQ(dst.get(x, y), src.get(x / 2, y / 2) == 5 ? 7u : 4u) << x << "," << y;
}

POINTFIX Fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

TEST_F(BlendTest, PlgBltTracesEachPixelBackIntoTheSource) {
  struct Case {
    const char* name;
    POINTFIX abc[3];
    LONG cx, cy;
    POINTL (*source)(LONG x, LONG y);  // the source pixel destination (x, y) shows
  };
  const Case cases[] = {
      {"copy",
       {Fx(0, 0), Fx(4, 0), Fx(0, 3)},
       4,
       3,
       [](LONG x, LONG y) {
         return POINTL{x, y};
       }},
      {"mirror",
       {Fx(4, 0), Fx(0, 0), Fx(4, 3)},
       4,
       3,
       [](LONG x, LONG y) {
         return POINTL{3 - x, y};
       }},
      {"quarter turn",
       {Fx(3, 0), Fx(3, 4), Fx(0, 0)},
       3,
       4,
       [](LONG x, LONG y) {
         return POINTL{y, 2 - x};
       }},
      {"doubled",
       {Fx(0, 0), Fx(8, 0), Fx(0, 6)},
       8,
       6,
       [](LONG x, LONG y) {
         return POINTL{x / 2, y / 2};
       }},
  };
  Bitmap src(BMF_8BPP, 4, 3);
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 4; ++x) src.set(x, y, ULONG(y * 4 + x + 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap dst(BMF_8BPP, 10, 10);
    POINTFIX abc[3] = {c.abc[0], c.abc[1], c.abc[2]};
    RECTL from{0, 0, 4, 3};
    ASSERT_TRUE(
        EngPlgBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, abc, &from, nullptr, COLORONCOLOR));
    for (LONG y = 0; y < c.cy; ++y)
      for (LONG x = 0; x < c.cx; ++x) {
        POINTL s = c.source(x, y);
        ASSERT_EQ(dst.get(x, y), src.get(s.x, s.y)) << x << "," << y << "\n" << dst.picture();
      }
    EXPECT_EQ(dst.count(0), 100 - c.cx * c.cy);
  }
}

TEST_F(BlendTest, PlgBltHalftonesColourOntoOneBit) {
  Bitmap src(BMF_24BPP, 16, 16), dst(BMF_1BPP, 32, 32);
  src.fill(0x404040);
  POINTFIX abc[3] = {Fx(0, 0), Fx(32, 0), Fx(0, 32)};
  RECTL from{0, 0, 16, 16};
  ASSERT_TRUE(
      EngPlgBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, abc, &from, nullptr, HALFTONE));
  EXPECT_NEAR(dst.count(1) / 1024.0, 0x40 / 255.0, 0.03);
}

}  // namespace
}  // namespace blt_test
