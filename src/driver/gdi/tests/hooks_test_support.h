// What the drawing-hook tests share: a printer DC of the driver whose record the hooks are called with,
// engine bitmaps as sources, and the band bitmap's bytes.
#pragma once
#include <gtest/gtest.h>
#include <winplat/api/ddi_blt.h>
#include <winplat/engine_record_control.h>
#include <winplat/gdi_control.h>

#include <cstring>
#include <vector>

#include "surface_test_fixture.h"
#include "testkit/engine_bitmap.h"

namespace hookstest {

// An engine bitmap, top-down, locked for the object's life.
class Bitmap : public testkit::EngineBitmap {
 public:
  Bitmap(LONG w, LONG h, ULONG format) : EngineBitmap(format, w, h) {}
  using EngineBitmap::get;
  SURFOBJ* get() const { return so(); }
};

class HooksTest : public gditest::DriverDcTest {
 protected:
  void SetUp() override {
    DriverDcTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(band(), nullptr);
    ASSERT_GE(p_->currentBand, 0);
    ASSERT_EQ(currentBand().flags, 1);
  }
  void TearDown() override {
    winplat::StopEngineRecording();
    DriverDcTest::TearDown();
  }
  SURFOBJ* device() const { return dc_->surface(); }
  SURFOBJ* band() const { return p_->bandSurface.so; }
  BAND_ENTRY& currentBand() const { return p_->bands[p_->currentBand]; }
  BYTE* row(LONG y) const { return static_cast<BYTE*>(band()->pvScan0) + static_cast<ptrdiff_t>(y) * band()->lDelta; }
  std::vector<BYTE> bandBytes() const {
    const BYTE* b = row(0);
    return std::vector<BYTE>(b, b + static_cast<size_t>(band()->lDelta) * band()->sizlBitmap.cy);
  }
  void fillBand(const std::vector<BYTE>& bytes) const { std::memcpy(row(0), bytes.data(), bytes.size()); }
  // The dot at (x, y): 1 white, 0 black.
  int dot(LONG x, LONG y) const { return (row(y)[x / 8] >> (7 - x % 8)) & 1; }
};

}  // namespace hookstest

namespace hookstest {
// Bytes from a fixed seed, so that "unchanged" means something.
inline std::vector<BYTE> RandomBandBytes(size_t n) { return gditest::RandomBytes(n, 1124); }
}  // namespace hookstest
