// Where the drawing hooks send each call: the engine on the surface GDI passed for a foreign record,
// nothing for a band that is not drawn, the band bitmap otherwise; checked with the engine recording.
#include <winplat/api/ddi_path.h>
#include <winplat/gdi_control.h>

#include <functional>
#include <string>

#include "driver/gdi/driver_entries.h"
#include "hooks_test_support.h"

namespace {

using hookstest::Bitmap;
using winplat::EngineCall;

struct HookCase {
  const char* hook;
  const char* engine;
  std::function<BOOL(SURFOBJ*)> call;
};

class MODEL_SUITE(HookRouting) : public hookstest::HooksTest {
 protected:
  // Every drawing hook, with arguments that make it hand the call on unchanged.
  std::vector<HookCase> Hooks() {
    return {
        {"DrvBitBlt", "EngBitBlt",
         [this](SURFOBJ* d) {
           return DrvBitBlt(d, nullptr, nullptr, clip_.get(), nullptr, &rect_, nullptr, nullptr, nullptr, nullptr,
                            0xFFFF);
         }},
        {"DrvStretchBlt", "EngStretchBlt",
         [this](SURFOBJ* d) {
           return DrvStretchBlt(d, mono_.get(), nullptr, clip_.get(), monoXlate_.get(), nullptr, nullptr, &rect_,
                                &srcRect_, nullptr, COLORONCOLOR);
         }},
        {"DrvStretchBltROP", "EngStretchBltROP",
         [this](SURFOBJ* d) {
           return DrvStretchBltROP(d, mono_.get(), nullptr, clip_.get(), monoXlate_.get(), nullptr, nullptr, &rect_,
                                   &srcRect_, nullptr, COLORONCOLOR, nullptr, 0xCCCC);
         }},
        {"DrvCopyBits", "EngCopyBits",
         [this](SURFOBJ* d) { return DrvCopyBits(d, mono_.get(), clip_.get(), monoXlate_.get(), &rect_, &origin_); }},
        {"DrvPlgBlt", "EngPlgBlt",
         [this](SURFOBJ* d) {
           POINTFIX pts[3] = {{0, 0}, {16 * 16, 0}, {0, 16 * 16}};
           return DrvPlgBlt(d, mono_.get(), nullptr, clip_.get(), monoXlate_.get(), nullptr, nullptr, pts, &srcRect_,
                            nullptr, HALFTONE);
         }},
        {"DrvAlphaBlend", "EngAlphaBlend",
         [this](SURFOBJ* d) {
           BLENDOBJ blend{};
           return DrvAlphaBlend(d, colour_.get(), clip_.get(), colourXlate_.get(), &rect_, &srcRect_, &blend);
         }},
        {"DrvGradientFill", "EngGradientFill",
         [this](SURFOBJ* d) {
           TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {16, 16, 0xFF00, 0xFF00, 0xFF00, 0}};
           GRADIENT_RECT mesh{0, 1};
           return DrvGradientFill(d, clip_.get(), nullptr, v, 2, &mesh, 1, &rect_, &origin_, GRADIENT_FILL_RECT_H);
         }},
        {"DrvTransparentBlt", "EngTransparentBlt",
         [this](SURFOBJ* d) {
           return DrvTransparentBlt(d, mono_.get(), clip_.get(), monoXlate_.get(), &rect_, &srcRect_, 1, 0);
         }},
        {"DrvPaint", "EngPaint",
         [this](SURFOBJ* d) { return DrvPaint(d, clip_.get(), brush_.get(), &origin_, 0x0D0D); }},
        {"DrvLineTo", "EngLineTo",
         [this](SURFOBJ* d) { return DrvLineTo(d, clip_.get(), brush_.get(), 0, 0, 8, 8, &rect_, 0x0D0D); }},
        {"DrvStrokePath", "EngStrokePath",
         [this](SURFOBJ* d) {
           LINEATTRS la{};
           return DrvStrokePath(d, nullptr, clip_.get(), nullptr, brush_.get(), &origin_, &la, 0x0D0D);
         }},
        {"DrvFillPath", "EngFillPath",
         [this](SURFOBJ* d) {
           return DrvFillPath(d, nullptr, clip_.get(), brush_.get(), &origin_, 0x0D0D, FP_ALTERNATEMODE);
         }},
        {"DrvStrokeAndFillPath", "EngStrokeAndFillPath",
         [this](SURFOBJ* d) {
           LINEATTRS la{};
           return DrvStrokeAndFillPath(d, nullptr, clip_.get(), nullptr, brush_.get(), &la, brush_.get(), &origin_,
                                       0x0D0D, FP_ALTERNATEMODE);
         }},
        {"DrvTextOut", "EngTextOut",
         [this](SURFOBJ* d) {
           return DrvTextOut(d, nullptr, nullptr, clip_.get(), nullptr, nullptr, brush_.get(), nullptr, &origin_,
                             0x0D0D);
         }},
    };
  }

  // Black, then white: the palette of a monochrome DIB.
  std::shared_ptr<XLATEOBJ> monoXlate_ = winplat::MakeXlateToMono({0x000000, 0xFFFFFF});
  std::shared_ptr<XLATEOBJ> colourXlate_ = winplat::MakeXlateToMono({});
  std::shared_ptr<BRUSHOBJ> brush_ = winplat::MakeDitherBrush(0x000000, nullptr, nullptr);
  Bitmap mono_{16, 16, BMF_1BPP};
  Bitmap colour_{16, 16, BMF_24BPP};
  winplat::EngineClip clip_ = winplat::EngineClip::Trivial(RECTL{0, 0, 64, 64});
  RECTL rect_{0, 0, 16, 16};
  RECTL srcRect_{0, 0, 16, 16};
  POINTL origin_{0, 0};
};

TEST_F(MODEL_SUITE(HookRouting), EachHookDrawsOnTheBandBitmap) {
  for (const HookCase& h : Hooks()) {
    winplat::StartEngineRecording();
    h.call(device());
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 1u) << h.hook;
    EXPECT_EQ(calls[0].name, h.engine) << h.hook;
    EXPECT_EQ(calls[0].dest, band()) << h.hook;
  }
}

TEST_F(MODEL_SUITE(HookRouting), ForeignRecordGoesToTheEngineOnTheSurfaceGdiPassed) {
  Bitmap stranger(64, 64, BMF_1BPP);
  std::vector<BYTE> broken(sizeof(PDEV));
  std::memcpy(broken.data(), p_, sizeof(PDEV));
  reinterpret_cast<PDEV*>(broken.data())->trailingSignature ^= 1;
  for (DHPDEV record : {DHPDEV{}, reinterpret_cast<DHPDEV>(broken.data())}) {
    stranger.get()->dhpdev = record;
    for (const HookCase& h : Hooks()) {
      winplat::StartEngineRecording();
      h.call(stranger.get());
      std::vector<EngineCall> calls = winplat::StopEngineRecording();
      ASSERT_EQ(calls.size(), 1u) << h.hook;
      EXPECT_EQ(calls[0].name, h.engine) << h.hook;
      EXPECT_EQ(calls[0].dest, stranger.get()) << h.hook;
    }
    // Not even the stretch mode, the colour adjustment or the colour copy are the driver's business then.
    COLORADJUSTMENT mine{};
    winplat::StartEngineRecording();
    DrvStretchBlt(stranger.get(), colour_.get(), nullptr, nullptr, colourXlate_.get(), &mine, nullptr, &rect_,
                  &srcRect_, nullptr, COLORONCOLOR);
    DrvCopyBits(stranger.get(), colour_.get(), nullptr, colourXlate_.get(), &rect_, &origin_);
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].mode, ULONG(COLORONCOLOR));
    EXPECT_EQ(calls[0].colorAdjust, &mine);
    EXPECT_EQ(calls[1].name, "EngCopyBits");
  }
  stranger.get()->dhpdev = nullptr;
}

TEST_F(MODEL_SUITE(HookRouting), BandNotDrawnNowDrawsNothingAndSucceeds) {
  // A brush the driver realises, so that the grey fills would draw without the engine.
  auto grey = winplat::MakeDitherBrush(0x000000, DrvRealizeBrush, device());
  auto region = winplat::EngineClip::Region({RECTL{0, 0, 8, 8}, RECTL{20, 20, 30, 30}});
  std::vector<BYTE> before = hookstest::RandomBandBytes(bandBytes().size());
  // Bit 0 missing, the band loop's bit 3, a repeated band's bit 2.
  for (INT32 flags : {9, 0, 8, 5}) {
    currentBand().flags = flags;
    fillBand(before);
    for (const HookCase& h : Hooks()) {
      winplat::StartEngineRecording();
      EXPECT_EQ(h.call(device()), TRUE) << h.hook << " flags " << flags;
      EXPECT_TRUE(winplat::StopEngineRecording().empty()) << h.hook << " flags " << flags;
    }
    EXPECT_EQ(DrvBitBlt(device(), nullptr, nullptr, clip_.get(), nullptr, &rect_, nullptr, nullptr, grey.get(),
                        &origin_, 0xF0F0),
              TRUE);
    EXPECT_EQ(DrvPaint(device(), region.get(), grey.get(), &origin_, 0x0D0D), TRUE);
    EXPECT_TRUE(bandBytes() == before) << "flags " << flags;
  }
}

}  // namespace
