// The drawing surface: band layout, halftone patterns, and DrvEnableSurface/DrvDisableSurface on a
// device context of the driver, including every allocation that can fail.
#include <gtest/gtest.h>

#include <winplat/control.h>
#include <winplat/gdi_control.h>
#include <winplat/memory_control.h>

#include <array>
#include <cstring>
#include <vector>

#include "driver/gdi/driver_entries.h"
#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/surface_access.h"
#include "driver/gdi/surface_layout.h"
#include "driver/gdi/surface_objects.h"
#include "surface_test_fixture.h"

namespace {

bool SameBand(const BAND_ENTRY& a, const BAND_ENTRY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Describe(const BAND_ENTRY& e) {
  return "{" + std::to_string(e.left) + "," + std::to_string(e.top) + "," + std::to_string(e.bandWidth) + "," +
         std::to_string(e.bandHeight) + "," + std::to_string(e.drawnWidth) + "," + std::to_string(e.drawnHeight) +
         "," + std::to_string(e.rowBytes) + "," + std::to_string(e.flags) + "}";
}

TEST(MODEL_SUITE(BandLayout), PagesAreCutIntoAlignedBands) {
  struct Case {
    INT32 w, h, code;
    int requested;
    BandSize size;
    std::vector<BAND_ENTRY> bands;
  };
  const Case cases[] = {
      // One band covers the printable page: width to 32 dots, height to 8 lines.
      {424, 1000, 17, 1, {448, 1000, 56}, {{0, 0, 448, 1000, 424, 1000, 56, 1}}},
      {1000, 424, 18, 1, {1024, 424, 128}, {{0, 0, 1024, 424, 1000, 424, 128, 1}}},
      {424, 1001, 17, 1, {448, 1008, 56}, {{0, 0, 448, 1008, 424, 1001, 56, 1}}},
      // Strips down the page: ceil(100 / 3) = 34 lines, rounded to 40; the last strip keeps the rest.
      {100, 100, 17, 3, {128, 40, 16}, {{0, 0, 128, 40, 100, 40, 16, 1}, {0, 40, 128, 40, 100, 40, 16, 1},
                                        {0, 80, 128, 40, 100, 20, 16, 1}}},
      // Strips across: 34 dots rounded to 64, so two strips are enough.
      {100, 100, 18, 3, {64, 104, 8}, {{0, 0, 64, 104, 64, 100, 8, 1}, {64, 0, 64, 104, 36, 100, 8, 1}}},
      // Rounding can leave fewer bands than asked for.
      {100, 4, 17, 2, {128, 8, 16}, {{0, 0, 128, 8, 100, 4, 16, 1}}},
  };
  for (const Case& c : cases) {
    std::array<BAND_ENTRY, kMaxBands> list;
    list.fill(BAND_ENTRY{7, 7, 7, 7, 7, 7, 7, 7});
    INT32 count = -1;
    BandSize size{};
    ASSERT_TRUE(LayoutBands(c.w, c.h, c.code, c.requested, list, &count, &size)) << c.w << "x" << c.h;
    EXPECT_EQ(size.width, c.size.width) << c.w << "x" << c.h << " code " << c.code;
    EXPECT_EQ(size.height, c.size.height) << c.w << "x" << c.h << " code " << c.code;
    EXPECT_EQ(size.rowBytes, c.size.rowBytes) << c.w << "x" << c.h << " code " << c.code;
    ASSERT_EQ(count, static_cast<INT32>(c.bands.size())) << c.w << "x" << c.h << " code " << c.code;
    for (size_t i = 0; i < list.size(); ++i) {
      BAND_ENTRY want = i < c.bands.size() ? c.bands[i] : BAND_ENTRY{};
      EXPECT_TRUE(SameBand(list[i], want)) << "band " << i << " " << Describe(list[i]) << " want " << Describe(want);
    }
  }
}

TEST(MODEL_SUITE(BandLayout), BandCountsStayWithinTheLimits) {
  std::array<BAND_ENTRY, kMaxBands> list{};
  INT32 count = 0;
  BandSize size{};
  // 200 asked for: 128 at most; 1024 lines in strips of 8.
  ASSERT_TRUE(LayoutBands(64, 1024, 17, 200, list, &count, &size));
  EXPECT_EQ(count, 128);
  EXPECT_EQ(size.height, 8);
  EXPECT_EQ(list[127].top, 1016);
  EXPECT_TRUE(SameBand(list[128], BAND_ENTRY{}));
  ASSERT_TRUE(LayoutBands(64, 64, 17, 0, list, &count, &size));
  EXPECT_EQ(count, 1);
  for (auto [w, h] : {std::pair{0, 100}, {100, 0}, {-5, 100}, {100, -1}, {kMaxPageDots + 1, 8}}) {
    EXPECT_FALSE(LayoutBands(w, h, 17, 1, list, &count, &size)) << w << "x" << h;
  }
}

TEST(MODEL_SUITE(BandLayout), BandCountEstimateFromAMemoryBudget) {
  struct Case {
    INT32 w, h, ax, ay;
    int format;
    UINT64 budget;
    int want;
  };
  // 1000 x 1000 aligned to 1024 x 1000: 128000 bytes at one bit, 1024000 at eight, three times that at 24.
  for (Case c : {Case{1000, 1000, 32, 8, 0, 10000, 13}, Case{1000, 1000, 32, 8, 1, 10000, 103},
                 Case{1000, 1000, 32, 8, 2, 10000, 128}, Case{1000, 1000, 32, 8, 3, 1 << 30, 1},
                 Case{1000, 1000, 32, 8, 0, 128000, 1}, Case{1000, 1000, 32, 8, 0, 127999, 2},
                 Case{1000, 1000, 32, 8, 4, 10, 1}}) {
    EXPECT_EQ(EstimateBandCount(c.w, c.h, c.ax, c.ay, c.format, c.budget), c.want)
        << "format " << c.format << " budget " << c.budget;
  }
  EXPECT_EQ(RoundUpDiv(100, 3, 8), 40);
  EXPECT_EQ(RoundUpDiv(424, 1, 32), 448);
}

using Rows8 = std::array<BYTE, 8>;
constexpr Rows8 kWhite{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Rows8 kBlack{};

// Every 8-row method fills the 16x16 cell with its rows twice over, both bytes of each row alike.
void ExpectRepeatedRows(const BYTE* pattern, const Rows8& rows, const std::string& what) {
  for (ptrdiff_t r = 0; r < 16; ++r) {
    EXPECT_EQ(pattern[2 * r], rows[r % 8]) << what << " row " << r;
    EXPECT_EQ(pattern[2 * r + 1], rows[r % 8]) << what << " row " << r;
  }
}

TEST(MODEL_SUITE(Halftone), DitheringChoicesGiveTheirPatterns) {
  struct Case {
    INT32 choice, threshold;
    int level;
    Rows8 rows;
  };
  const Case cases[] = {
      {205, 128, 113, {0x3E, 0x1E, 0x3F, 0xFF, 0xE1, 0xE1, 0xF3, 0xFF}},
      {205, 128, 0, kBlack},
      {209, 128, 113, {0x3E, 0x1E, 0x3F, 0xFF, 0xE1, 0xE1, 0xF3, 0xFF}},  // not in the table: 205's
      {206, 128, 100, {0x1E, 0x1E, 0x0C, 0xE0, 0xE1, 0xE1, 0xC0, 0x0C}},
      {206, 128, 255, kWhite},
      {207, 128, 8, {0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00}},
      {207, 128, 15, {0x00, 0x02, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00}},
      {207, 128, 254, {0xFF, 0xFF, 0xDF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF}},
      {207, 128, 255, kWhite},  // the last group has black dots; full white prints none
      {208, 128, 127, kBlack},
      {208, 128, 128, kWhite},
      {208, 0, 0, kWhite},
      {208, 255, 254, kBlack},
      {208, 255, 255, kWhite},
  };
  for (const Case& c : cases) {
    HALFTONE_METHOD m = SelectHalftoneMethod(c.choice, c.threshold);
    BYTE pattern[kHalftoneCellBytes];
    std::memset(pattern, 0x5A, sizeof pattern);
    BuildHalftonePattern(pattern, c.level, m.pattern, m.type);
    ExpectRepeatedRows(pattern, c.rows, "choice " + std::to_string(c.choice) + " level " + std::to_string(c.level));
  }
}

TEST(MODEL_SUITE(Halftone), TypesAndTheirDataSizes) {
  HALFTONE_METHOD levels = SelectHalftoneMethod(207, 0);
  BYTE pattern[kHalftoneCellBytes];
  // Type 10 reads the same level groups but keeps the last group's dots at level 255.
  BuildHalftonePattern(pattern, 255, levels.pattern, 10);
  ExpectRepeatedRows(pattern, {0xFF, 0xFF, 0xDF, 0xFF, 0xFF, 0xFF, 0xFD, 0xFF}, "type 10");
  // Type 4: a 16x16 matrix, here with value r * 16 + c at row r, column c.
  BYTE matrix[256];
  for (int i = 0; i < 256; ++i) matrix[i] = static_cast<BYTE>(i);
  BuildHalftonePattern(pattern, 17, matrix, 4);
  std::array<BYTE, kHalftoneCellBytes> want{};
  want[0] = want[1] = 0xFF;  // row 0: values 0..15
  want[2] = 0xC0;            // row 1: values 16 and 17
  EXPECT_EQ(std::memcmp(pattern, want.data(), sizeof pattern), 0);
  BuildHalftonePattern(pattern, 200, matrix, 7);
  EXPECT_EQ(std::memcmp(pattern, std::array<BYTE, kHalftoneCellBytes>{}.data(), sizeof pattern), 0);

  for (auto [type, bytes] : {std::pair<INT32, size_t>{1, 1}, {2, 256}, {3, 64}, {4, 256}, {10, 264}, {5, 0}, {0, 0}})
    EXPECT_EQ(HalftoneDataSize(type), bytes) << "type " << type;
  for (auto [choice, type] : {std::pair{205, 3}, {206, 3}, {207, 2}, {208, 1}, {0, 3}})
    EXPECT_EQ(SelectHalftoneMethod(choice, 128).type, type) << "choice " << choice;
  EXPECT_EQ(SelectHalftoneMethod(208, 77).pattern[0], 77);
  for (auto [code, side] : {std::pair<ULONG, int>{0, 2}, {1, 2}, {2, 4}, {7, 8}, {8, 10}, {14, 16}, {15, 16}, {16, 0}})
    EXPECT_EQ(HalftoneCellSide(code), side) << "code " << code;
}

// ---- the surface of a device context ----

class MODEL_SUITE(Surface) : public gditest::DriverDcTest {
 protected:
  void TearDown() override {
    winplat::ClearFaults();
    winplat::SetBitmapByteLimit(0);
    DriverDcTest::TearDown();
  }
  INT32 PageWidth() const { return p_->geometry[1].printableWidthDots; }
  INT32 PageHeight() const { return p_->geometry[1].printableHeightDots; }
  void ExpectNothingHeld() {
    EXPECT_EQ(p_->deviceSurface, nullptr);
    EXPECT_EQ(p_->bandSurface.so, nullptr);
    EXPECT_EQ(p_->bandSurface.bitmap, nullptr);
    EXPECT_EQ(p_->work.block, nullptr);
    for (int i = 0; i < kWorkRegionSlots; ++i) {
      EXPECT_EQ(p_->work.regions[i], nullptr);
      EXPECT_EQ(p_->work.sizes[i], 0u);
    }
    EXPECT_EQ(p_->out.region, nullptr);
    EXPECT_EQ(p_->out.capacity, 0u);
    EXPECT_EQ(p_->out.fill, 0u);
    for (int i = 0; i < kWorkBufferSlots; ++i) {
      EXPECT_EQ(p_->workBuffers[i], nullptr);
      EXPECT_EQ(p_->workBufferSizes[i], 0u);
    }
  }
};

TEST_F(MODEL_SUITE(Surface), DeviceSurfaceIsHookedAndBackedByOneBandBitmap) {
  SURFOBJ* so = dc_->surface();
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->hsurf, p_->deviceSurface);
  EXPECT_EQ(so->dhsurf, reinterpret_cast<DHSURF>(p_));
  EXPECT_EQ(so->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
  auto dev = winplat::QuerySurface(p_->deviceSurface);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->type, static_cast<ULONG>(STYPE_DEVICE));
  EXPECT_EQ(dev->hooks, 0x3A5FFu);
  EXPECT_EQ(dev->hdev, dc_->hdev());
  EXPECT_FALSE(dev->banding);
  EXPECT_EQ(p_->banded, 0);

  // Portrait strips down the page, landscape strips across; with one band both cover the page.
  ASSERT_EQ(p_->profile.orientationCode, p_->orientation == 1 ? 17 : 18);
  INT32 w = PageWidth(), h = PageHeight(), bw = (w + 31) / 32 * 32, bh = (h + 7) / 8 * 8, rb = bw / 8;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(so->sizlBitmap.cx, bw);
  EXPECT_EQ(so->sizlBitmap.cy, bh);
  EXPECT_EQ(p_->bandCount, 1);
  EXPECT_TRUE(SameBand(p_->bands[0], BAND_ENTRY{0, 0, bw, bh, w, h, rb, 1})) << Describe(p_->bands[0]);
  EXPECT_TRUE(SameBand(p_->bands[1], BAND_ENTRY{}));
  const BAND_LAYOUT& l = p_->bandLayout;
  std::array<INT32, 13> layout{l.bandWidth, l.bandHeight, l.rowBytes, l.rowBits, l.bandHeight2,
                               l.originX,   l.originY,    l.alignedPageWidth, l.alignedPageHeight,
                               l.pageWidth, l.pageHeight, l.rowBytes2, l.reserved};
  EXPECT_EQ(layout, (std::array<INT32, 13>{bw, bh, rb, rb * 8, bh, 0, 0, bw, bh, w, h, rb, 0}));
  const BAND_BITMAP_DESC& d = p_->bandBitmap;
  EXPECT_EQ((std::array<INT32, 5>{d.pixelMode, d.width, d.height, d.rowBytes, d.lineCount}),
            (std::array<INT32, 5>{0, bw, bh, rb, bh}));

  SURFOBJ* band = p_->bandSurface.so;
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->hsurf, reinterpret_cast<HSURF>(p_->bandSurface.bitmap));
  EXPECT_EQ(band->iType, STYPE_BITMAP);
  EXPECT_EQ(band->iBitmapFormat, static_cast<ULONG>(BMF_1BPP));
  EXPECT_EQ(band->sizlBitmap.cx, bw);
  EXPECT_EQ(band->sizlBitmap.cy, bh);
  EXPECT_EQ(band->lDelta, rb);  // top-down
  EXPECT_EQ(band->pvScan0, band->pvBits);
  auto bitmap = winplat::QuerySurface(band->hsurf);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->hdev, dc_->hdev());
  EXPECT_GE(bitmap->locks, 1);
}

TEST_F(MODEL_SUITE(Surface), WorkBlockHoldsHalftoneTablesAndTheOutputBuffer) {
  const UINT32 sizes[] = {65536, 65536, 262144, 65536};
  ASSERT_NE(p_->work.block, nullptr);
  BYTE* at = p_->work.block;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p_->work.regions[i], at) << "region " << i;
    EXPECT_EQ(p_->work.sizes[i], sizes[i]) << "region " << i;
    at += sizes[i];
  }
  for (int i = 4; i < kWorkRegionSlots; ++i) EXPECT_EQ(p_->work.regions[i], nullptr);
  std::vector<BYTE> zero(262144, 0);
  EXPECT_EQ(std::memcmp(p_->work.regions[2], zero.data(), zero.size()), 0);
  EXPECT_EQ(p_->out.region, p_->work.regions[3]);
  EXPECT_EQ(p_->out.capacity, 63488u);
  EXPECT_EQ(p_->out.fill, 0u);
  ASSERT_NE(p_->workBuffers[0], nullptr);
  EXPECT_EQ(p_->workBufferSizes[0], 262144u);
  for (int i = 1; i < kWorkBufferSlots; ++i) EXPECT_EQ(p_->workBuffers[i], nullptr);

  // The default dithering choice is 205: level 113 of both tables is matrix one's pattern.
  ExpectRepeatedRows(p_->work.regions[0] + ptrdiff_t{113} * 32, {0x3E, 0x1E, 0x3F, 0xFF, 0xE1, 0xE1, 0xF3, 0xFF},
                     "table A");
  EXPECT_EQ(std::memcmp(p_->work.regions[0], p_->work.regions[1], 65536), 0);
}

TEST_F(MODEL_SUITE(Surface), HalftoneTablesFollowTheRecordsPattern) {
  struct Case {
    INT32 choice, threshold;
    int level;
    Rows8 rows;
  };
  for (Case c : {Case{208, 0, 0, kWhite}, Case{208, 255, 254, kBlack}, Case{207, 128, 255, kWhite},
                 Case{206, 128, 100, {0x1E, 0x1E, 0x0C, 0xE0, 0xE1, 0xE1, 0xC0, 0x0C}}}) {
    DrvDisableSurface(reinterpret_cast<DHPDEV>(p_));
    p_->halftonePatterns[0] = SelectHalftoneMethod(c.choice, c.threshold);
    ASSERT_NE(DrvEnableSurface(reinterpret_cast<DHPDEV>(p_)), nullptr);
    std::string what = "choice " + std::to_string(c.choice) + " level " + std::to_string(c.level);
    ExpectRepeatedRows(p_->work.regions[0] + static_cast<ptrdiff_t>(c.level) * 32, c.rows, what + " table A");
    ExpectRepeatedRows(p_->work.regions[1] + static_cast<ptrdiff_t>(c.level) * 32, c.rows, what + " table B");
  }
}

TEST_F(MODEL_SUITE(Surface), EnableAgainKeepsTheSurfaceDisableFreesEverythingOnce) {
  DHPDEV dh = reinterpret_cast<DHPDEV>(p_);
  HSURF first = p_->deviceSurface;
  size_t surfaces = winplat::LiveSurfaceCount();
  winplat::MemoryUsage memory = winplat::GlobalMemoryUsage();
  EXPECT_EQ(DrvEnableSurface(dh), first);
  EXPECT_EQ(winplat::LiveSurfaceCount(), surfaces);
  EXPECT_EQ(winplat::GlobalMemoryUsage(), memory);

  // A missing work buffer is all a second call makes.
  GlobalFree(p_->workBuffers[0]);
  p_->workBuffers[0] = nullptr;
  BYTE* block = p_->work.block;
  EXPECT_EQ(DrvEnableSurface(dh), first);
  EXPECT_NE(p_->workBuffers[0], nullptr);
  EXPECT_EQ(p_->work.block, block);
  EXPECT_EQ(winplat::GlobalMemoryUsage(), memory);

  DrvDisableSurface(dh);
  EXPECT_EQ(winplat::LiveSurfaceCount(), surfaces - 2);  // the device surface and the band bitmap
  EXPECT_EQ(winplat::GlobalMemoryUsage().blocks, memory.blocks - 2);  // the work block and the work buffer
  ExpectNothingHeld();
  DrvDisableSurface(dh);
  EXPECT_EQ(winplat::LiveSurfaceCount(), surfaces - 2);
  EXPECT_EQ(winplat::GlobalMemoryUsage().blocks, memory.blocks - 2);

  HSURF fresh = DrvEnableSurface(dh);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(winplat::QuerySurface(fresh));
  EXPECT_FALSE(winplat::QuerySurface(first));
  EXPECT_EQ(winplat::LiveSurfaceCount(), surfaces);
  EXPECT_EQ(winplat::GlobalMemoryUsage(), memory);
}

TEST_F(MODEL_SUITE(Surface), EveryFailedAllocationFreesWhatWasMade) {
  DHPDEV dh = reinterpret_cast<DHPDEV>(p_);
  DrvDisableSurface(dh);
  size_t surfaces = winplat::LiveSurfaceCount();
  winplat::MemoryUsage memory = winplat::GlobalMemoryUsage();
  struct Case {
    const char* what;
    const char* function;
    unsigned after;
  };
  // The engine's bitmap, its association and lock, the device surface, the work block (first global
  // allocation), the work buffer.
  for (Case c : {Case{"band bitmap", "EngCreateBitmap", 0}, Case{"band bitmap's device", "EngAssociateSurface", 0},
                 Case{"band bitmap's lock", "EngLockSurface", 0}, Case{"device surface", "EngCreateDeviceSurface", 0},
                 Case{"work block", "GlobalAlloc", 0}, Case{"work buffer", "GlobalAlloc", 1},
                 Case{"byte limit", nullptr, 0}}) {
    if (c.function) {
      winplat::FailNext(c.function, ERROR_NOT_ENOUGH_MEMORY, c.after);
    } else {
      winplat::SetBitmapByteLimit(1);
    }
    SetLastError(0);
    EXPECT_EQ(DrvEnableSurface(dh), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << c.what;
    EXPECT_EQ(winplat::LiveSurfaceCount(), surfaces) << c.what;
    EXPECT_EQ(winplat::GlobalMemoryUsage(), memory) << c.what;
    ExpectNothingHeld();
    winplat::ClearFaults();
    winplat::SetBitmapByteLimit(0);
  }
  EXPECT_NE(DrvEnableSurface(dh), nullptr);
}

TEST_F(MODEL_SUITE(Surface), BandSearchTakesMoreBandsWhenTheBitmapIsTooLarge) {
  DHPDEV dh = reinterpret_cast<DHPDEV>(p_);
  INT32 w = PageWidth(), h = PageHeight();
  ASSERT_GE(h, 16);
  DrvDisableSurface(dh);
  p_->profile.orientationCode = 17;
  p_->profile.minBands = 1;
  p_->profile.maxBands = 4;
  // One band of the whole page is refused; half the page (ceil(h / 2) to 8 lines) still fits.
  INT32 rb = (w + 31) / 32 * 4, half = ((h + 1) / 2 + 7) / 8 * 8;
  winplat::SetBitmapByteLimit(static_cast<uint64_t>(rb) * half);
  ASSERT_NE(DrvEnableSurface(dh), nullptr);
  EXPECT_EQ(p_->bandCount, 2);
  EXPECT_TRUE(SameBand(p_->bands[0], BAND_ENTRY{0, 0, rb * 8, half, w, half, rb, 1})) << Describe(p_->bands[0]);
  EXPECT_TRUE(SameBand(p_->bands[1], BAND_ENTRY{0, half, rb * 8, half, w, h - half, rb, 1})) << Describe(p_->bands[1]);
  EXPECT_TRUE(SameBand(p_->bands[2], BAND_ENTRY{}));
  // More than one band: GDI plays the page band by band.
  EXPECT_EQ(p_->banded, 1);
  EXPECT_TRUE(winplat::QuerySurface(p_->deviceSurface)->banding);

  // Profile flag bit 0 marks even a single band.
  DrvDisableSurface(dh);
  winplat::SetBitmapByteLimit(0);
  p_->profile.maxBands = 1;
  p_->profile.profileFlags = 3;
  ASSERT_NE(DrvEnableSurface(dh), nullptr);
  EXPECT_EQ(p_->bandCount, 1);
  EXPECT_EQ(p_->banded, 1);
  EXPECT_TRUE(winplat::QuerySurface(p_->deviceSurface)->banding);
}

}  // namespace

// ---- services for the drawing hooks ----

namespace {

TEST(MODEL_SUITE(SurfaceServices), ClipIntersectionFindsTheFirstRectangleThatMeets) {
  auto region = winplat::EngineClip::Region({RECTL{0, 0, 10, 10}, RECTL{20, 20, 30, 30}});
  RECTL hit{1, 1, 1, 1};
  EXPECT_TRUE(FirstClipIntersection(region.get(), RECTL{25, 5, 40, 40}, false, &hit));
  EXPECT_EQ((std::array<LONG, 4>{hit.left, hit.top, hit.right, hit.bottom}), (std::array<LONG, 4>{25, 20, 30, 30}));
  // Touching edges still count as meeting; a rectangle wholly apart does not.
  EXPECT_TRUE(FirstClipIntersection(region.get(), RECTL{10, 0, 15, 5}, false, &hit));
  EXPECT_EQ(hit.left, 10);
  EXPECT_EQ(hit.right, 10);
  EXPECT_FALSE(FirstClipIntersection(region.get(), RECTL{12, 12, 18, 18}, false, &hit));
  EXPECT_EQ((std::array<LONG, 4>{hit.left, hit.top, hit.right, hit.bottom}), (std::array<LONG, 4>{}));
  // Only a complex clip is enumerated.
  auto rect = winplat::EngineClip::Rect(RECTL{0, 0, 100, 100});
  EXPECT_FALSE(FirstClipIntersection(rect.get(), RECTL{1, 1, 5, 5}, false, &hit));
  EXPECT_FALSE(FirstClipIntersection(nullptr, RECTL{1, 1, 5, 5}, false, &hit));
}

TEST(MODEL_SUITE(SurfaceServices), ScratchBitmapsAreAlignedAndWhite) {
  struct Case {
    INT32 mode, width, height;
    UINT32 size;
    INT32 rowBytes;
  };
  for (Case c : {Case{0, 33, 3, 24, 8}, Case{1, 5, 2, 16, 8}, Case{2, 3, 2, 24, 12}, Case{3, 1, 1, 4, 4},
                 Case{4, 10, 10, 0, 0}}) {
    BITMAP_DESC d{c.mode, nullptr, c.width, c.height, 0, 0};
    EXPECT_EQ(ScratchBitmapSize(&d), c.size) << "mode " << c.mode;
    EXPECT_EQ(d.rowBytes, c.rowBytes) << "mode " << c.mode;
    EXPECT_EQ(AllocScratchBitmap(&d), c.size != 0) << "mode " << c.mode;
    for (UINT32 i = 0; i < c.size; ++i) ASSERT_EQ(d.bits[i], 0xFF) << "mode " << c.mode << " byte " << i;
    FreeScratchBitmap(&d);
    EXPECT_EQ(d.bits, nullptr);
    EXPECT_EQ(d.width, 0);
  }
}

TEST_F(MODEL_SUITE(Surface), DrawingGoesToTheBandBitmapUnlessTheBandBypassesIt) {
  SURFOBJ* device = dc_->surface();
  SURFOBJ* target = nullptr;
  EXPECT_EQ(DrawingTarget(device, &target), p_->bandSurface.so);
  EXPECT_EQ(target, p_->bandSurface.so);
  for (INT32 flags : {5, 9}) {
    p_->bands[0].flags = flags;
    EXPECT_EQ(DrawingTarget(device, &target), device) << flags;
  }
  p_->bands[0].flags = 1;
  p_->surfaceKind = 2;
  EXPECT_EQ(DrawingTarget(device, nullptr), device);
  p_->surfaceKind = 1;
  SURFOBJ stranger{};
  EXPECT_EQ(DrawingTarget(&stranger, &target), &stranger);
  EXPECT_EQ(WorkRegion(p_, 3), p_->out.region);
  EXPECT_EQ(WorkRegionSize(p_, 2), 262144u);
  EXPECT_EQ(WorkRegion(p_, 11), nullptr);
  EXPECT_EQ(WorkRegionSize(nullptr, 0), 0u);
}

}  // namespace
