// GDI's brush and dither questions: DrvRealizeBrush's grey realisations and DrvDitherColor's pattern.
#include <iterator>

#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/surface_objects.h"
#include "hooks_test_support.h"

namespace {

using Brushes = hookstest::HooksTest;
class MODEL_SUITE(HookBrush) : public Brushes {};

// Grey 128 under the default dithering choice, rows 0 to 7 (8 to 15 repeat them).
constexpr BYTE kGrey128Rows[8] = {0x3E, 0x3E, 0x3F, 0xFF, 0xE3, 0xE3, 0xF3, 0xFF};

TEST_F(MODEL_SUITE(HookBrush), DitherColourBrushesAreRealisedWithTheirGrey) {
  struct Case {
    COLORREF rgb;
    USHORT grey;
  };
  const Case cases[] = {{0xFFFFFF, 255}, {0x0000FF, 79}, {0x00FF00, 143},
                        {0xFF0000, 31},  {0x000000, 0},  {0x808080, 128}};
  for (const Case& c : cases) {
    auto brush = winplat::MakeDitherBrush(c.rgb, DrvRealizeBrush, device());
    auto* rb = static_cast<const BYTE*>(BRUSHOBJ_pvGetRbrush(brush.get()));
    ASSERT_NE(rb, nullptr) << std::hex << c.rgb;
    ULONG colour, valid;
    USHORT grey, reserved;
    std::memcpy(&colour, rb, 4);
    std::memcpy(&grey, rb + 4, 2);
    std::memcpy(&reserved, rb + 6, 2);
    std::memcpy(&valid, rb + 8, 4);
    EXPECT_EQ(colour, 0x80000000u | c.rgb) << std::hex << c.rgb;
    EXPECT_EQ(grey, c.grey) << std::hex << c.rgb;
    EXPECT_EQ(reserved, 0) << std::hex << c.rgb;
    EXPECT_EQ(valid, 1u) << std::hex << c.rgb;
  }
}

TEST_F(MODEL_SUITE(HookBrush), OtherRequestsAreRefused) {
  auto brush = winplat::MakeDitherBrush(0xFFFFFF, nullptr, nullptr);
  struct Case {
    SURFOBJ* target;
    BRUSHOBJ* bo;
    ULONG hatch;
    DWORD error;
  };
  SURFOBJ stranger{};
  const Case cases[] = {
      {device(), brush.get(), 0xFFFFFFFF, ERROR_INVALID_PARAMETER},  // a pattern brush
      {device(), brush.get(), HS_DIAGCROSS, ERROR_INVALID_PARAMETER},
      {device(), brush.get(), HS_HORIZONTAL, ERROR_INVALID_PARAMETER},
      {&stranger, brush.get(), 0x80FFFFFF, ERROR_INVALID_PARAMETER},
      {nullptr, brush.get(), 0x80FFFFFF, ERROR_INVALID_PARAMETER},
      {device(), nullptr, 0x80FFFFFF, ERROR_INSUFFICIENT_BUFFER},  // the engine has nowhere to put it
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(DrvRealizeBrush(c.bo, c.target, nullptr, nullptr, nullptr, c.hatch), FALSE) << std::hex << c.hatch;
    EXPECT_EQ(GetLastError(), c.error) << std::hex << c.hatch;
  }
  EXPECT_EQ(DrvRealizeBrush(brush.get(), device(), nullptr, nullptr, nullptr, 0x80FFFFFF), TRUE);
}

TEST_F(MODEL_SUITE(HookBrush), DitherColorGivesTheSixteenDotPatternTwiceAcross) {
  ULONG rows[16] = {};
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(p_), DM_DEFAULT, 0x808080, rows), ULONG(DCR_DRIVER));
  for (int r = 0; r < 16; ++r) EXPECT_EQ(rows[r], kGrey128Rows[r % 8] * 0x01010101u) << "row " << r;

  // Row r of the table's pattern: its first byte (dots 0 to 7) is the low byte of each half.
  BYTE* cell = WorkRegion(p_, kRegionHalftoneA) + ptrdiff_t{128} * 32;
  for (ptrdiff_t r = 0; r < 16; ++r) {
    cell[2 * r] = static_cast<BYTE>(r);
    cell[2 * r + 1] = static_cast<BYTE>(0xA0 | r);
  }
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(p_), DM_DEFAULT, 0x808080, rows), ULONG(DCR_DRIVER));
  for (ULONG r = 0; r < 16; ++r) EXPECT_EQ(rows[r], (r | (0xA0 | r) << 8) * 0x10001u) << "row " << r;

  // Without table A the pattern is built from the record's first method.
  BYTE* tableA = p_->work.regions[kRegionHalftoneA];
  p_->work.regions[kRegionHalftoneA] = nullptr;
  std::fill(std::begin(rows), std::end(rows), 0);
  EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(p_), DM_DEFAULT, 0x808080, rows), ULONG(DCR_DRIVER));
  p_->work.regions[kRegionHalftoneA] = tableA;
  for (int r = 0; r < 16; ++r) EXPECT_EQ(rows[r], kGrey128Rows[r % 8] * 0x01010101u) << "row " << r;
}

TEST_F(MODEL_SUITE(HookBrush), DitherColorIsSolidForOtherTypesAndForeignRecords) {
  ULONG rows[16] = {};
  INT32 type = p_->halftonePatterns[0].type;
  for (INT32 other : {0, 5, 11}) {
    p_->halftonePatterns[0].type = other;
    EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(p_), DM_DEFAULT, 0x808080, rows), ULONG(DCR_SOLID)) << other;
  }
  p_->halftonePatterns[0].type = type;
  std::vector<BYTE> zero(sizeof(PDEV));
  for (DHPDEV record : {DHPDEV{}, reinterpret_cast<DHPDEV>(zero.data())}) {
    SetLastError(0);
    EXPECT_EQ(DrvDitherColor(record, DM_DEFAULT, 0x808080, rows), ULONG(DCR_SOLID));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(DrvGetGlyphMode(reinterpret_cast<DHPDEV>(p_), nullptr), ULONG(FO_GLYPHBITS));
}

}  // namespace
