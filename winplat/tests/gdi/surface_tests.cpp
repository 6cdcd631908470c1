// Device surfaces, locking and deleting, EngEraseSurface and palettes.
#include <winddi.h>
#include <winplat/control.h>
#include <winplat/gdi_control.h>

#include "testkit/machine_test.h"

namespace {

using SurfaceTest = testkit::MachineTest;

// A pixel's value read straight from the bits, independently of the engine.
ULONG pixel(const SURFOBJ* so, LONG x, LONG y) {
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + ptrdiff_t(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP:
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP:
      return (x % 2 ? row[x / 2] : row[x / 2] >> 4) & 0xF;
    case BMF_8BPP:
      return row[x];
    case BMF_16BPP:
      return ULONG(row[2 * x] | row[2 * x + 1] << 8);
    case BMF_24BPP:
      return ULONG(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    default:
      return ULONG(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | ULONG(row[4 * x + 3]) << 24);
  }
}

TEST_F(SurfaceTest, EraseFillsTheClippedRectangleWithTheColourIndex) {
  struct {
    ULONG format;
    ULONG color;
    ULONG expected;  // the index as the format holds it
  } const cases[] = {{BMF_1BPP, 1, 1},
                     {BMF_1BPP, 0xFE, 0},
                     {BMF_4BPP, 0x9, 0x9},
                     {BMF_8BPP, 0x1C3, 0xC3},
                     {BMF_16BPP, 0x7C1F, 0x7C1F},
                     {BMF_24BPP, 0x00A1B2C3, 0x00A1B2C3},
                     {BMF_32BPP, 0x11223344, 0x11223344}};
  for (const auto& c : cases) {
    for (FLONG direction : {FLONG(0), FLONG(BMF_TOPDOWN)}) {
      SCOPED_TRACE(testing::Message() << "format " << c.format << " fl " << direction);
      HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{21, 6}, 0, c.format, direction, nullptr));
      SURFOBJ* so = EngLockSurface(h);
      ASSERT_NE(so, nullptr);
      if (c.color != 1) {  // start from all ones where the fill is 0
        RECTL all{0, 0, 21, 6};
        ASSERT_TRUE(EngEraseSurface(so, &all, c.format == BMF_1BPP ? 1 : 0));
      }
      RECTL r{3, 1, 40, 4};  // runs past the right edge: clipped to the bitmap
      ASSERT_TRUE(EngEraseSurface(so, &r, c.color));
      ULONG outside = c.format == BMF_1BPP && c.color != 1 ? 1 : 0;
      for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 21; ++x) {
          bool in = x >= 3 && y >= 1 && y < 4;
          ASSERT_EQ(pixel(so, x, y), in ? c.expected : outside) << x << "," << y;
        }
      EngUnlockSurface(so);
      EngDeleteSurface(h);
    }
  }
}

TEST_F(SurfaceTest, DeviceSurfaceHasNoBitsAndEraseRefusesIt) {
  int owner = 0;
  HSURF h = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&owner), SIZEL{448, 1000}, BMF_1BPP);
  ASSERT_NE(h, nullptr);
  SURFOBJ* so = EngLockSurface(h);
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(&owner));
  EXPECT_EQ(so->hsurf, h);
  EXPECT_EQ(so->iType, STYPE_DEVICE);
  EXPECT_EQ(so->iBitmapFormat, ULONG(BMF_1BPP));
  EXPECT_EQ(so->sizlBitmap.cx, 448);
  EXPECT_EQ(so->pvBits, nullptr);
  EXPECT_EQ(so->cjBits, 0u);
  EXPECT_EQ(winplat::QuerySurface(h)->locks, 1);
  RECTL r{0, 0, 8, 8};
  EXPECT_FALSE(EngEraseSurface(so, &r, 1));
  EXPECT_TRUE(EngMarkBandingSurface(h));
  EXPECT_TRUE(winplat::QuerySurface(h)->banding);
  EngUnlockSurface(so);
  EXPECT_EQ(winplat::QuerySurface(h)->locks, 0);

  // Only a device that GDI made can own a surface.
  int not_a_device = 0;
  EXPECT_FALSE(EngAssociateSurface(h, reinterpret_cast<HDEV>(&not_a_device), HOOK_BITBLT));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(EngDeleteSurface(h));
  EXPECT_FALSE(EngDeleteSurface(h));
  EXPECT_EQ(EngLockSurface(h), nullptr);
  EXPECT_FALSE(EngMarkBandingSurface(h));
}

TEST_F(SurfaceTest, PalettesKeepTheirColoursOrMasks) {
  size_t before = winplat::LivePaletteCount();
  ULONG mono[2] = {0x000000, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
  HPALETTE fields = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  ASSERT_TRUE(indexed && fields && rgb);
  auto a = winplat::QueryPalette(indexed);
  EXPECT_EQ(a->mode, ULONG(PAL_INDEXED));
  EXPECT_EQ(a->colors, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
  auto b = winplat::QueryPalette(fields);
  EXPECT_EQ(b->red, 0xF800u);
  EXPECT_EQ(b->green, 0x07E0u);
  EXPECT_EQ(b->blue, 0x001Fu);
  EXPECT_EQ(winplat::LivePaletteCount(), before + 3);

  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, mono, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);
  winplat::FailNext("EngCreatePalette", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));

  for (HPALETTE p : {indexed, fields, rgb}) EXPECT_TRUE(EngDeletePalette(p));
  EXPECT_FALSE(EngDeletePalette(indexed));
  EXPECT_EQ(winplat::LivePaletteCount(), before);
}

}  // namespace
