// ResetBand: the band bitmap all white before GDI draws into it.
#include <gtest/gtest.h>
#include <winddi.h>

#include <algorithm>

#include "driver/gdi/band_reset.h"
#include "gdi_test_support.h"

namespace {

class MODEL_SUITE(BandReset) : public gditest::PdevTest {
 protected:
  SURFOBJ Device() {
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev_.get());
    return so;
  }
};

TEST_F(MODEL_SUITE(BandReset), EveryByteOfTheBandBitmapBecomesWhite) {
  struct Case {
    LONG rowBytes, height;
  };
  // 424 x 1000 dots portrait: 448 dots a row, 24 of them past the page.
  for (Case c : {Case{56, 1000}, Case{8, 16}, Case{128, 424}}) {
    HBITMAP bitmap = EngCreateBitmap(SIZEL{c.rowBytes * 8, c.height}, c.rowBytes, BMF_1BPP, BMF_TOPDOWN, nullptr);
    ASSERT_NE(bitmap, nullptr);
    SURFOBJ* band = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    ASSERT_NE(band, nullptr);
    auto* bits = static_cast<BYTE*>(band->pvScan0);
    size_t bytes = static_cast<size_t>(c.rowBytes) * c.height;
    std::fill(bits, bits + bytes, 0x00);
    pdev_->bandSurface = {band, bitmap};
    pdev_->bandLayout.rowBytes = c.rowBytes;
    pdev_->bandLayout.bandHeight = c.height;
    SURFOBJ device = Device();
    ResetBand(&device);
    EXPECT_TRUE(std::all_of(bits, bits + bytes, [](BYTE b) { return b == 0xFF; })) << c.rowBytes << "x" << c.height;
    pdev_->bandSurface = {};
    EngUnlockSurface(band);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
  }
}

TEST_F(MODEL_SUITE(BandReset), NothingHappensWithoutABandBitmapOrARecord) {
  SURFOBJ device = Device();
  ResetBand(&device);  // no band bitmap yet
  SURFOBJ none{};
  ResetBand(&none);
  ResetBand(nullptr);
  pdev_->trailingSignature = 0;
  ResetBand(&device);
  pdev_->trailingSignature = kPdevSignature;
  SUCCEED();
}

}  // namespace
