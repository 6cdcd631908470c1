// How the hooks turn colour and grey sources into dots: stretch mode, colour adjustment, the one-call or
// two-step halftoning, and which copies go through a halftoning stretch.
#include <winplat/control.h>

#include <algorithm>
#include <string>

#include "driver/common/os_version.h"
#include "driver/gdi/driver_entries.h"
#include "hooks_test_support.h"

namespace {

using hookstest::Bitmap;
using winplat::EngineCall;

std::string Names(const std::vector<EngineCall>& calls) {
  std::string s;
  for (const EngineCall& c : calls) s += c.name + " ";
  return s;
}

bool Same(const std::optional<RECTL>& a, const RECTL& b) {
  return a && a->left == b.left && a->top == b.top && a->right == b.right && a->bottom == b.bottom;
}

class MODEL_SUITE(HookHalftone) : public hookstest::HooksTest {
 protected:
  void SetOs(const char* major, const char* minor, const char* productType) {
    winplat::SetMachineSetting("os", "MajorVersion", major);
    winplat::SetMachineSetting("os", "MinorVersion", minor);
    winplat::SetMachineSetting("os", "PlatformId", "2");
    winplat::SetMachineSetting("os", "ProductType", productType);
  }

  Bitmap mono_{32, 32, BMF_1BPP};
  Bitmap colour_{32, 32, BMF_24BPP};
  std::shared_ptr<XLATEOBJ> blackWhite_ = winplat::MakeXlateToMono({0x000000, 0xFFFFFF});
  std::shared_ptr<XLATEOBJ> whiteBlack_ = winplat::MakeXlateToMono({0xFFFFFF, 0x000000});
  std::shared_ptr<XLATEOBJ> blackRed_ = winplat::MakeXlateToMono({0x000000, 0x0000FF});
  std::shared_ptr<XLATEOBJ> bgr_ = winplat::MakeXlateToMono({});
  winplat::EngineClip clip_ = winplat::EngineClip::Rect(RECTL{0, 0, 40, 40});
  COLORADJUSTMENT callers_{};
};

TEST_F(MODEL_SUITE(HookHalftone), StretchModeAndColourAdjustmentPerSource) {
  struct Case {
    const char* what;
    bool colourSource;
    XLATEOBJ* xlate;
    ULONG mode;
    bool callerAdjusts;
    ULONG expectedMode;
  };
  const Case cases[] = {
      {"black-and-white keeps COLORONCOLOR", false, blackWhite_.get(), COLORONCOLOR, true, COLORONCOLOR},
      {"white-and-black keeps BLACKONWHITE", false, whiteBlack_.get(), BLACKONWHITE, false, BLACKONWHITE},
      {"black-and-white asked for HALFTONE", false, blackWhite_.get(), HALFTONE, true, HALFTONE},
      {"black-and-red is halftoned", false, blackRed_.get(), COLORONCOLOR, true, HALFTONE},
      {"24 bpp is halftoned", true, bgr_.get(), COLORONCOLOR, false, HALFTONE},
      {"24 bpp WHITEONBLACK is halftoned", true, bgr_.get(), WHITEONBLACK, true, HALFTONE},
  };
  RECTL dest{0, 0, 20, 20}, src{0, 0, 32, 32};
  for (const Case& c : cases) {
    SURFOBJ* source = c.colourSource ? colour_.get() : mono_.get();
    COLORADJUSTMENT* given = c.callerAdjusts ? &callers_ : nullptr;
    POINTFIX pts[3] = {{0, 0}, {20 * 16, 0}, {0, 20 * 16}};
    winplat::StartEngineRecording();
    DrvStretchBlt(device(), source, nullptr, nullptr, c.xlate, given, nullptr, &dest, &src, nullptr, c.mode);
    DrvPlgBlt(device(), source, nullptr, nullptr, c.xlate, given, nullptr, pts, &src, nullptr, c.mode);
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 2u) << c.what;
    EXPECT_EQ(calls[0].mode, c.expectedMode) << c.what;
    // The record's feature flags let the caller's adjustment win; without one the record's copy serves.
    COLORADJUSTMENT* expectedAdjust = given ? given : &p_->gdiColorAdjustment;
    EXPECT_EQ(calls[0].colorAdjust, expectedAdjust) << c.what;
    // A parallelogram is always halftoned.
    EXPECT_EQ(calls[1].mode, ULONG(HALFTONE)) << c.what;
    EXPECT_EQ(calls[1].colorAdjust, expectedAdjust) << c.what;
  }
  // Without the feature bit the record's copy wins even over the caller's.
  p_->featureFlags &= ~0x40u;
  winplat::StartEngineRecording();
  DrvStretchBlt(device(), colour_.get(), nullptr, nullptr, bgr_.get(), &callers_, nullptr, &dest, &src, nullptr,
                HALFTONE);
  std::vector<EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].colorAdjust, &p_->gdiColorAdjustment);
}

TEST_F(MODEL_SUITE(HookHalftone), StretchBltRopDirectOrInTwoStepsByOsAndRop) {
  struct Case {
    const char* os;
    const char *major, *minor, *productType;
    bool colourSource;
    ROP4 rop;
    bool twoSteps;
  };
  const Case cases[] = {
      {"Server 2003 (202)", "5", "2", "3", true, 0xCCCC, true},
      {"Vista (203)", "6", "0", "1", true, 0xCCCC, false},
      {"Windows 10 (209)", "10", "0", "1", true, 0xCCCC, false},
      {"Vista (203)", "6", "0", "1", true, 0x8888, true},
      {"Windows 10 (209)", "10", "0", "1", true, 0xEEEE, true},
      {"Server 2003 (202)", "5", "2", "3", false, 0x8888, false},
  };
  RECTL dest{30, 5, 10, 29};  // mirrored across: 20 x 24 dots
  RECTL src{2, 3, 18, 19};
  POINTL ht{3, 4};
  for (const Case& c : cases) {
    SetOs(c.major, c.minor, c.productType);
    SURFOBJ* source = c.colourSource ? colour_.get() : mono_.get();
    XLATEOBJ* xlate = c.colourSource ? bgr_.get() : blackWhite_.get();
    std::string what = std::string(c.os) + " rop " + std::to_string(c.rop);
    winplat::StartEngineRecording();
    DrvStretchBltROP(device(), source, nullptr, clip_.get(), xlate, &callers_, &ht, &dest, &src, nullptr, COLORONCOLOR,
                     nullptr, c.rop);
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    if (!c.twoSteps) {
      ASSERT_EQ(calls.size(), 1u) << what << ": " << Names(calls);
      EXPECT_EQ(calls[0].name, "EngStretchBltROP") << what;
      EXPECT_EQ(calls[0].dest, band()) << what;
      EXPECT_EQ(calls[0].src, source) << what;
      EXPECT_EQ(calls[0].mode, c.colourSource ? ULONG(HALFTONE) : ULONG(COLORONCOLOR)) << what;
      EXPECT_EQ(calls[0].colorAdjust, &callers_) << what;
      continue;
    }
    ASSERT_EQ(calls.size(), 2u) << what << ": " << Names(calls);
    const EngineCall &first = calls[0], &second = calls[1];
    EXPECT_EQ(first.name, "EngStretchBlt") << what;
    EXPECT_EQ(first.destFormat, ULONG(BMF_1BPP)) << what;
    EXPECT_EQ(first.destSize.cx, 20) << what;
    EXPECT_EQ(first.destSize.cy, 24) << what;
    EXPECT_TRUE(first.destFlags & BMF_TOPDOWN) << what;
    EXPECT_TRUE(Same(first.destRect, RECTL{0, 0, 20, 24})) << what;
    EXPECT_TRUE(Same(first.srcRect, src)) << what;
    EXPECT_EQ(first.src, source) << what;
    EXPECT_EQ(first.xlate, xlate) << what;
    EXPECT_EQ(first.clip, nullptr) << what;
    EXPECT_EQ(first.mode, ULONG(HALFTONE)) << what;
    EXPECT_EQ(first.colorAdjust, &callers_) << what;
    ASSERT_TRUE(first.htOrigin) << what;
    EXPECT_EQ(first.htOrigin->x, 3) << what;

    EXPECT_EQ(second.name, "EngStretchBltROP") << what;
    EXPECT_EQ(second.dest, band()) << what;
    EXPECT_EQ(second.src, first.dest) << what;
    EXPECT_TRUE(Same(second.srcRect, RECTL{0, 0, 20, 24})) << what;
    EXPECT_TRUE(Same(second.destRect, dest)) << what;
    EXPECT_EQ(second.xlate, nullptr) << what;
    EXPECT_EQ(second.clip, clip_.get()) << what;
    EXPECT_EQ(second.rop, c.rop) << what;
    EXPECT_EQ(second.mode, ULONG(HALFTONE)) << what;
    EXPECT_EQ(second.colorAdjust, &callers_) << what;
  }
}

TEST_F(MODEL_SUITE(HookHalftone), TwoStepsScratchOnlyThePartOnTheBand) {
  SetOs("5", "2", "3");
  auto* pixels = static_cast<BYTE*>(colour_.get()->pvScan0);
  std::fill(pixels, pixels + static_cast<size_t>(colour_.get()->lDelta) * 32, 0x00);
  const LONG cx = band()->sizlBitmap.cx, cy = band()->sizlBitmap.cy;
  RECTL src{0, 0, 32, 32};
  struct Case {
    RECTL dest;
    LONG w, h;           // the scratch bitmap
    RECTL placed, target;  // step 1's and step 2's destination rectangles
  };
  const Case cases[] = {
      {{-8, -4, 16, 12}, 16, 12, {-8, -4, 16, 12}, {0, 0, 16, 12}},
      {{16, 4, -8, 12}, 16, 8, {0, 0, 24, 8}, {16, 4, 0, 12}},  // mirrored across, its left end off the band
      {{cx - 4, cy - 2, cx + 60, cy + 30}, 4, 2, {0, 0, 64, 32}, {cx - 4, cy - 2, cx, cy}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dest.left << "," << c.dest.top << "," << c.dest.right << "," << c.dest.bottom);
    fillBand(std::vector<BYTE>(bandBytes().size(), 0xFF));
    winplat::StartEngineRecording();
    EXPECT_EQ(DrvStretchBltROP(device(), colour_.get(), nullptr, nullptr, bgr_.get(), nullptr, nullptr,
                               const_cast<RECTL*>(&c.dest), &src, nullptr, HALFTONE, nullptr, 0xCCCC),
              TRUE);
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 2u) << Names(calls);
    EXPECT_EQ(calls[0].destSize.cx, c.w);
    EXPECT_EQ(calls[0].destSize.cy, c.h);
    EXPECT_TRUE(Same(calls[0].destRect, c.placed));
    EXPECT_TRUE(Same(calls[1].destRect, c.target));
    EXPECT_TRUE(Same(calls[1].srcRect, RECTL{0, 0, c.w, c.h}));
    RECTL on{std::max(std::min(c.dest.left, c.dest.right), LONG{0}), std::max(c.dest.top, LONG{0}),
             std::min(std::max(c.dest.left, c.dest.right), cx), std::min(c.dest.bottom, cy)};
    for (LONG y = 0; y < cy; ++y)
      for (LONG x = 0; x < cx; ++x) {
        bool in = x >= on.left && x < on.right && y >= on.top && y < on.bottom;
        ASSERT_EQ(dot(x, y), in ? 0 : 1) << "dot " << x << "," << y;
      }
  }
  // A mirrored destination cut at the band's edge shows the mirror image of its own part: a source black
  // on its left half, stretched from 32 to 24 dots and mirrored onto x 15 down to -8, is black on x 4..15.
  for (LONG y = 0; y < 32; ++y)
    std::fill_n(pixels + ptrdiff_t(y) * colour_.get()->lDelta + 48, 48, BYTE{0xFF});
  fillBand(std::vector<BYTE>(bandBytes().size(), 0xFF));
  RECTL mirrored{16, 4, -8, 12};
  EXPECT_TRUE(DrvStretchBltROP(device(), colour_.get(), nullptr, nullptr, bgr_.get(), nullptr, nullptr, &mirrored, &src,
                               nullptr, HALFTONE, nullptr, 0xCCCC));
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 24; ++x) {
      bool black = y >= 4 && y < 12 && x >= 4 && x < 16;
      ASSERT_EQ(dot(x, y), black ? 0 : 1) << "mirrored dot " << x << "," << y;
    }
  // Wholly off the band: nothing to draw, and no scratch bitmap.
  RECTL off{cx + 1, 0, cx + 20, 10};
  winplat::StartEngineRecording();
  EXPECT_EQ(DrvStretchBltROP(device(), colour_.get(), nullptr, nullptr, bgr_.get(), nullptr, nullptr, &off, &src,
                             nullptr, HALFTONE, nullptr, 0xCCCC),
            TRUE);
  EXPECT_TRUE(winplat::StopEngineRecording().empty());
}

TEST_F(MODEL_SUITE(HookHalftone), TwoStepsFailWithoutDestinationOrScratchBitmap) {
  SetOs("5", "2", "3");
  RECTL dest{0, 0, 16, 16}, src{0, 0, 16, 16};
  POINTL at{0, 0};
  winplat::StartEngineRecording();
  EXPECT_EQ(DrvStretchBltROP(device(), colour_.get(), nullptr, nullptr, bgr_.get(), nullptr, nullptr, nullptr, &src,
                             nullptr, HALFTONE, nullptr, 0xCCCC),
            FALSE);
  EXPECT_EQ(
      DrvBitBlt(device(), colour_.get(), nullptr, nullptr, bgr_.get(), nullptr, &at, nullptr, nullptr, nullptr, 0xCCCC),
      FALSE);
  winplat::FailNext("EngCreateBitmap", ERROR_NOT_ENOUGH_MEMORY, 0, 2);
  EXPECT_EQ(DrvStretchBltROP(device(), colour_.get(), nullptr, nullptr, bgr_.get(), nullptr, nullptr, &dest, &src,
                             nullptr, HALFTONE, nullptr, 0xCCCC),
            FALSE);
  EXPECT_EQ(
      DrvBitBlt(device(), colour_.get(), nullptr, nullptr, bgr_.get(), &dest, &at, nullptr, nullptr, nullptr, 0x8888),
      FALSE);
  EXPECT_TRUE(winplat::StopEngineRecording().empty());

  // A source the engine cannot read fails the first step; the second is not tried.
  SURFOBJ bitless{};
  bitless.sizlBitmap = SIZEL{16, 16};
  bitless.iBitmapFormat = BMF_24BPP;
  winplat::StartEngineRecording();
  EXPECT_EQ(DrvStretchBltROP(device(), &bitless, nullptr, nullptr, bgr_.get(), nullptr, nullptr, &dest, &src, nullptr,
                             HALFTONE, nullptr, 0xCCCC),
            FALSE);
  std::vector<EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 1u) << Names(calls);
  EXPECT_EQ(calls[0].name, "EngStretchBlt");
  EXPECT_EQ(calls[0].result, FALSE);
}

TEST_F(MODEL_SUITE(HookHalftone), BitBltHalftonesColourSourcesForSourceRops) {
  RECTL dest{4, 6, 24, 16};  // 20 x 10
  POINTL at{5, 7};
  POINTL mask{1, 1};
  for (ROP4 rop : {ROP4(0x8888), ROP4(0xCCCC), ROP4(0xEEEE)}) {
    winplat::StartEngineRecording();
    DrvBitBlt(device(), colour_.get(), nullptr, clip_.get(), bgr_.get(), &dest, &at, &mask, nullptr, nullptr, rop);
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 2u) << rop << ": " << Names(calls);
    EXPECT_EQ(calls[0].name, "EngStretchBlt");
    EXPECT_EQ(calls[0].destSize.cx, 20);
    EXPECT_EQ(calls[0].destSize.cy, 10);
    EXPECT_TRUE(Same(calls[0].srcRect, RECTL{5, 7, 25, 17}));
    EXPECT_EQ(calls[0].colorAdjust, &p_->gdiColorAdjustment);
    ASSERT_TRUE(calls[0].htOrigin);
    EXPECT_EQ(calls[0].htOrigin->x, 0);
    EXPECT_EQ(calls[0].htOrigin->y, 0);
    EXPECT_EQ(calls[1].name, "EngStretchBltROP");
    EXPECT_EQ(calls[1].dest, band());
    EXPECT_EQ(calls[1].rop, rop);
    EXPECT_EQ(calls[1].clip, clip_.get());
    EXPECT_TRUE(Same(calls[1].destRect, dest));
    EXPECT_EQ(calls[1].colorAdjust, &p_->gdiColorAdjustment);
  }
  // Other ROPs, and 1 bpp sources, are the engine's.
  winplat::StartEngineRecording();
  DrvBitBlt(device(), colour_.get(), nullptr, clip_.get(), bgr_.get(), &dest, &at, nullptr, nullptr, nullptr, 0x6666);
  DrvBitBlt(device(), mono_.get(), nullptr, clip_.get(), blackRed_.get(), &dest, &at, nullptr, nullptr, nullptr,
            0xCCCC);
  std::vector<EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 2u) << Names(calls);
  for (const EngineCall& c : calls) {
    EXPECT_EQ(c.name, "EngBitBlt");
    EXPECT_EQ(c.dest, band());
  }
}

TEST_F(MODEL_SUITE(HookHalftone), CopyBitsHalftonesAllButBlackAndWhiteSources) {
  struct Case {
    const char* what;
    bool colourSource;
    XLATEOBJ* xlate;
    bool stretched;
  };
  const Case cases[] = {
      {"white, black", false, whiteBlack_.get(), false},
      {"black, white", false, blackWhite_.get(), false},
      {"black, red", false, blackRed_.get(), true},
      {"24 bpp", true, bgr_.get(), true},
  };
  RECTL dest{10, 10, 26, 20};
  POINTL at{3, 4};
  for (const Case& c : cases) {
    SURFOBJ* source = c.colourSource ? colour_.get() : mono_.get();
    winplat::StartEngineRecording();
    EXPECT_EQ(DrvCopyBits(device(), source, clip_.get(), c.xlate, &dest, &at), TRUE) << c.what;
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].dest, band()) << c.what;
    if (!c.stretched) {
      EXPECT_EQ(calls[0].name, "EngCopyBits") << c.what;
      continue;
    }
    EXPECT_EQ(calls[0].name, "EngStretchBlt") << c.what;
    EXPECT_EQ(calls[0].mode, ULONG(HALFTONE)) << c.what;
    EXPECT_EQ(calls[0].mask, nullptr) << c.what;
    EXPECT_EQ(calls[0].clip, clip_.get()) << c.what;
    EXPECT_EQ(calls[0].xlate, c.xlate) << c.what;
    EXPECT_EQ(calls[0].colorAdjust, &p_->gdiColorAdjustment) << c.what;
    ASSERT_TRUE(calls[0].htOrigin) << c.what;
    EXPECT_EQ(calls[0].htOrigin->x, 0) << c.what;
    EXPECT_TRUE(Same(calls[0].destRect, dest)) << c.what;
    EXPECT_TRUE(Same(calls[0].srcRect, RECTL{3, 4, 19, 14})) << c.what;
  }
  // Without a source point GDI's copy stands.
  winplat::StartEngineRecording();
  DrvCopyBits(device(), colour_.get(), clip_.get(), bgr_.get(), &dest, nullptr);
  std::vector<EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "EngCopyBits");
}

TEST_F(MODEL_SUITE(HookHalftone), CopyBitsPullsEachOverhangingSourceEdgeBackOnItsOwn) {
  struct Case {
    POINTL at;
    RECTL dest, expectedDest, expectedSrc;
  };
  // The source bitmap is 32 x 32.
  const Case cases[] = {
      {{20, 2}, {0, 0, 20, 10}, {0, 0, 12, 10}, {20, 2, 32, 12}},  // right only
      {{2, 28}, {5, 5, 15, 15}, {5, 5, 15, 9}, {2, 28, 12, 32}},   // bottom only
      {{24, 30}, {1, 1, 11, 11}, {1, 1, 9, 3}, {24, 30, 32, 32}},  // both
      {{0, 31}, {0, 0, 4, 2}, {0, 0, 4, 1}, {0, 31, 4, 32}},       // one row over
      {{0, 0}, {3, 3, 35, 35}, {3, 3, 35, 35}, {0, 0, 32, 32}},    // exactly the bitmap
  };
  for (const Case& c : cases) {
    POINTL at = c.at;
    RECTL dest = c.dest;
    winplat::StartEngineRecording();
    DrvCopyBits(device(), colour_.get(), nullptr, bgr_.get(), &dest, &at);
    std::vector<EngineCall> calls = winplat::StopEngineRecording();
    ASSERT_EQ(calls.size(), 1u) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(Same(calls[0].destRect, c.expectedDest)) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(Same(calls[0].srcRect, c.expectedSrc)) << c.at.x << "," << c.at.y;
  }
  // A source point on or past the bitmap's edge leaves nothing to copy.
  for (POINTL at : {POINTL{32, 0}, POINTL{0, 40}}) {
    RECTL dest{0, 0, 10, 10};
    winplat::StartEngineRecording();
    EXPECT_EQ(DrvCopyBits(device(), colour_.get(), nullptr, bgr_.get(), &dest, &at), TRUE);
    EXPECT_TRUE(winplat::StopEngineRecording().empty()) << at.x << "," << at.y;
  }
}

}  // namespace

namespace {

TEST_F(MODEL_SUITE(HookHalftone), TwoStepsDrawTheHalftonedSourceIntoTheBand) {
  // Black and white survive halftoning exactly; the ROP then works on those dots.
  std::vector<BYTE> white(bandBytes().size(), 0xFF);
  auto* pixels = static_cast<BYTE*>(colour_.get()->pvScan0);
  std::fill(pixels, pixels + static_cast<size_t>(colour_.get()->lDelta) * 32, 0x00);
  RECTL dest{8, 4, 24, 12};
  POINTL at{0, 0};
  for (ROP4 rop : {ROP4(0xCCCC), ROP4(0x8888)}) {
    fillBand(white);
    EXPECT_EQ(
        DrvBitBlt(device(), colour_.get(), nullptr, nullptr, bgr_.get(), &dest, &at, nullptr, nullptr, nullptr, rop),
        TRUE)
        << rop;
    for (LONG y = 0; y < 16; ++y)
      for (LONG x = 0; x < 32; ++x) {
        bool in = x >= 8 && x < 24 && y >= 4 && y < 12;
        ASSERT_EQ(dot(x, y), in ? 0 : 1) << "rop " << rop << " dot " << x << "," << y;
      }
  }
  // A white source ORed onto black leaves white.
  std::fill(pixels, pixels + static_cast<size_t>(colour_.get()->lDelta) * 32, 0xFF);
  fillBand(std::vector<BYTE>(white.size(), 0x00));
  EXPECT_EQ(
      DrvBitBlt(device(), colour_.get(), nullptr, nullptr, bgr_.get(), &dest, &at, nullptr, nullptr, nullptr, 0xEEEE),
      TRUE);
  for (LONG y = 0; y < 16; ++y)
    for (LONG x = 0; x < 32; ++x) {
      bool in = x >= 8 && x < 24 && y >= 4 && y < 12;
      ASSERT_EQ(dot(x, y), in ? 1 : 0) << "SRCPAINT dot " << x << "," << y;
    }
}

}  // namespace
