// Engine brushes: pattern alignment, hatches under the background mix, and the driver's realisation
// through BRUSHOBJ_pvGetRbrush.
#include <winddi.h>

#include <cstring>
#include <random>
#include <vector>

#include "bitmap.h"
#include "gdi/engine_brush.h"
#include "gdi/engine_span.h"
#include "testkit/machine_test.h"

namespace blt_test {
namespace {

using BrushTest = testkit::MachineTest;
using winplat::engine::BrushDevice;
using winplat::engine::EngineBrush;
using winplat::engine::PaletteDesc;

constexpr MIX kCopy = R2_COPYPEN << 8 | R2_COPYPEN;
LONG Mod(LONG a, LONG n) { return ((a % n) + n) % n; }

TEST_F(BrushTest, PatternRepeatsFromTheBrushOrigin) {
  std::mt19937 rng(5);
  Bitmap pat(BMF_8BPP, 5, 3), dst(BMF_8BPP, 17, 9);
  pat.fill_random(rng);
  auto brush = EngineBrush::Pattern(pat.so(), nullptr);
  for (POINTL org : {POINTL{0, 0}, POINTL{3, 2}, POINTL{-4, 7}}) {
    RECTL all{0, 0, 17, 9};
    ASSERT_TRUE(winplat::engine::FillRects(dst.so(), {&all, 1}, brush.get(), &org, kCopy));
    for (LONG y = 0; y < 9; ++y)
      for (LONG x = 0; x < 17; ++x)
        ASSERT_EQ(dst.get(x, y), pat.get(Mod(x - org.x, 5), Mod(y - org.y, 3))) << x << "," << y;
  }
}

TEST_F(BrushTest, HatchBackgroundFollowsTheBackgroundMix) {
  const ULONG styles[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
  const int lines_per_cell[] = {8, 8, 8, 8, 15, 16};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(styles[i]);
    auto hatch = EngineBrush::Hatch(styles[i], 7, 3);
    Bitmap opaque(BMF_8BPP, 16, 16), transparent(BMF_8BPP, 16, 16);
    transparent.fill(1);
    RECTL all{0, 0, 16, 16};
    ASSERT_TRUE(winplat::engine::FillRects(opaque.so(), {&all, 1}, hatch.get(), nullptr, kCopy));
    ASSERT_TRUE(
        winplat::engine::FillRects(transparent.so(), {&all, 1}, hatch.get(), nullptr, R2_NOP << 8 | R2_COPYPEN));
    EXPECT_EQ(opaque.count(7), 4 * lines_per_cell[i]) << opaque.picture();
    EXPECT_EQ(opaque.count(3), 256 - 4 * lines_per_cell[i]);
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 16; ++x) ASSERT_EQ(transparent.get(x, y), opaque.get(x, y) == 7 ? 7u : 1u);
  }
}

struct Realized {
  int calls = 0;
  BOOL answer = TRUE;
  BRUSHOBJ* brush = nullptr;
  SURFOBJ* target = nullptr;
  SURFOBJ* pattern = nullptr;
  ULONG hatch = 0;
  void* memory = nullptr;
};
Realized g_realized;

BOOL FakeRealize(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
  auto& r = g_realized;
  ++r.calls;
  r.brush = pbo;
  r.target = psoTarget;
  r.pattern = psoPattern;
  r.hatch = iHatch;
  r.memory = BRUSHOBJ_pvAllocRbrush(pbo, 12);
  if (r.memory) std::memcpy(r.memory, "realisation", 12);
  return r.answer;
}

TEST_F(BrushTest, DitherOnRealizeAsksTheDriverOnceForTheColour) {
  g_realized = {};
  Bitmap target(BMF_1BPP, 8, 8);
  BrushDevice dev{&FakeRealize, target.so(), /*dither_on_realize=*/true};
  auto brush = EngineBrush::Solid(RGB(0x12, 0x34, 0x56), PaletteDesc::Default(BMF_1BPP), BMF_1BPP, dev);
  BRUSHOBJ* bo = brush.get();
  EXPECT_EQ(bo->iSolidColor, 0xFFFFFFFFu);
  EXPECT_EQ(bo->pvRbrush, nullptr);
  void* r = BRUSHOBJ_pvGetRbrush(bo);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, g_realized.memory);
  EXPECT_EQ(bo->pvRbrush, r);
  EXPECT_EQ(std::memcmp(r, "realisation", 12), 0);
  EXPECT_EQ(g_realized.brush, bo);
  EXPECT_EQ(g_realized.target, target.so());
  EXPECT_EQ(g_realized.hatch, ULONG(RB_DITHERCOLOR) | 0x563412u);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(bo), r);
  EXPECT_EQ(g_realized.calls, 1);
}

TEST_F(BrushTest, RefusedRealisationLeavesNoneAndIsAskedAgain) {
  g_realized = {};
  g_realized.answer = FALSE;
  Bitmap target(BMF_1BPP, 8, 8), pattern(BMF_1BPP, 8, 8);
  BrushDevice dev{&FakeRealize, target.so(), true};
  auto brush = EngineBrush::Pattern(pattern.so(), nullptr, dev);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
  EXPECT_EQ(g_realized.calls, 2);
  EXPECT_EQ(g_realized.pattern, pattern.so());
  EXPECT_EQ(brush.get()->pvRbrush, nullptr);
}

TEST_F(BrushTest, SolidColourWithoutDitheringIsTheNearestIndexAndNeedsNoDriver) {
  g_realized = {};
  Bitmap target(BMF_8BPP, 8, 8);
  BrushDevice dev{&FakeRealize, target.so(), false};
  auto brush =
      EngineBrush::Solid(RGB(250, 0, 10), PaletteDesc::Indexed({0, RGB(0, 255, 0), RGB(255, 0, 0)}), BMF_8BPP, dev);
  EXPECT_EQ(brush.get()->iSolidColor, 2u);
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush.get()), nullptr);
  EXPECT_EQ(g_realized.calls, 0);
  SetLastError(0);
  EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(nullptr, 12), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace blt_test
