// Text output: glyph bits drawn by the engine into the band bitmap under the band rules of every hook.
#include <winplat/api/ddi_path.h>

#include <algorithm>

#include "driver/gdi/driver_entries.h"
#include "hooks_test_support.h"

namespace {

class MODEL_SUITE(HookText) : public hookstest::HooksTest {
 protected:
  void SetUp() override {
    HooksTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    text_ = winplat::MakeEngineText(u"Arial", -20, u"Ag", POINTL{4, 24});
    ASSERT_TRUE(text_) << "no font for Arial";
    white_.assign(bandBytes().size(), 0xFF);
    fillBand(white_);
  }
  BOOL Draw(SURFOBJ* on) {
    return DrvTextOut(on, text_->string, text_->font, clip_.get(), nullptr, nullptr, ink_.get(), nullptr, &origin_,
                      0x0D0D);
  }

  std::optional<winplat::EngineText> text_;
  std::shared_ptr<BRUSHOBJ> ink_ = winplat::MakeDitherBrush(0x000000, nullptr, nullptr);
  winplat::EngineClip clip_ = winplat::EngineClip::Trivial(RECTL{0, 0, 64, 32});
  POINTL origin_{0, 0};
  std::vector<BYTE> white_;
};

TEST_F(MODEL_SUITE(HookText), GlyphsLandInTheBandBitmap) {
  EXPECT_EQ(DrvGetGlyphMode(reinterpret_cast<DHPDEV>(p_), text_->font), ULONG(FO_GLYPHBITS));
  winplat::StartEngineRecording();
  EXPECT_EQ(Draw(device()), TRUE);
  std::vector<winplat::EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "EngTextOut");
  EXPECT_EQ(calls[0].dest, band());
  EXPECT_EQ(calls[0].brush, ink_.get());
  EXPECT_EQ(calls[0].clip, clip_.get());
  EXPECT_EQ(calls[0].mix, MIX(0x0D0D));
  std::vector<BYTE> after = bandBytes();
  EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](BYTE b) { return b != 0xFF; }));
}

TEST_F(MODEL_SUITE(HookText), BandNotDrawnNowLeavesTheBitmapAlone) {
  currentBand().flags = 9;
  winplat::StartEngineRecording();
  EXPECT_EQ(Draw(device()), TRUE);
  EXPECT_TRUE(winplat::StopEngineRecording().empty());
  EXPECT_TRUE(bandBytes() == white_);
}

TEST_F(MODEL_SUITE(HookText), ForeignRecordDrawsOnTheSurfaceGdiPassed) {
  hookstest::Bitmap stranger(64, 32, BMF_1BPP);
  auto* bits = static_cast<BYTE*>(stranger.get()->pvScan0);
  size_t size = static_cast<size_t>(stranger.get()->lDelta) * 32;
  std::fill(bits, bits + size, 0xFF);
  winplat::StartEngineRecording();
  EXPECT_EQ(Draw(stranger.get()), TRUE);
  std::vector<winplat::EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].dest, stranger.get());
  EXPECT_TRUE(std::any_of(bits, bits + size, [](BYTE b) { return b != 0xFF; }));
  EXPECT_TRUE(bandBytes() == white_);
}

}  // namespace
