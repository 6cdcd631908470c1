// One page of the band bitmap becomes one label: the worked cases of the conversion as one table,
// each label decoded from the spool job and compared with the page that was drawn.
#include <gtest/gtest.h>

#include <functional>

#include "driver/gdi/band_raster.h"
#include "gdi_test_support.h"

namespace {

constexpr int kTenMm = kModelDpi == 300 ? 118 : 141;  // 10 mm in lines at the model's resolution
constexpr int kBlank275 = kModelA ? 178 : 199;         // unprinted start of the 275 tape
constexpr int kStripeHalf = kModelA ? 12 : 14, kStripe = kModelA ? 24 : 28;

enum Pattern { kBlankPage, kRows50To99, kRows200To249, kEverywhere };

bool PatternDot(Pattern p, int x, int y) {
  bool ink = (x * 31 + y * 17) % 5 == 0 || x == 0;
  switch (p) {
    case kBlankPage: return false;
    case kRows50To99: return y >= 50 && y < 100 && ink;
    case kRows200To249: return y >= 200 && y < 250 && ink;
    case kEverywhere: return ink;
  }
  return false;
}

struct BandCase {
  const char* name;
  int orientation;  // 1 portrait, 2 landscape
  int width, height;
  Pattern pattern;
  bool trim = false, mirror = false, raw = false;
  int paper = 262;
  long long L = -1, T = -1;  // the label-length and leading-blank packets, when the case states them
};

const BandCase kCases[] = {
    {"portrait trim off", 1, 233, 400, kRows50To99, false, false, false, 262, 400, 50},
    {"portrait trim on", 1, 233, 400, kRows50To99, true, false, false, 262, 100 + 50, 50},
    {"portrait trim on lead 200", 1, 233, 400, kRows200To249, true, false, false, 262, 250 + kTenMm, 200},
    {"blank page trim on", 1, 233, 400, kBlankPage, true, false, false, 262, kTenMm + 400, 400},
    {"blank page trim off", 1, 233, 400, kBlankPage, false, false, false, 262, 400, 400},
    {"landscape", 2, 1000, 233, kEverywhere, false, false, false, 262, 1000, 0},
    {"landscape mirror trim", 2, 1000, 233, kRows50To99, true, true, false, 262, -1, -1},
    {"portrait mirror", 1, 233, 64, kEverywhere, false, true, false, 262, 64, 0},
    {"paper 275", 1, 233, 40, kEverywhere, false, false, false, 275, 40, 0},
    {"paper 275 mirror", 1, 233, 40, kEverywhere, false, true, false, 275, 40, 0},
    {"paper 277 stripe", 1, 233, 40, kEverywhere, false, false, false, 277, 40, 0},
    {"raw", 1, 233, 40, kEverywhere, false, false, true, 262, 40, 0},
    {"raw landscape", 2, 77, 61, kEverywhere, false, false, true, 262, 77, 0},
    {"paper 276", 1, 100, 20, kEverywhere, false, false, false, 276, 20, 0},
    {"paper 276 mirror", 1, 100, 20, kEverywhere, false, true, false, 276, 20, 0},
};

// The dot the label should carry at tape line i, dot k, written from the conversion rules.
struct Reference {
  const BandCase& c;
  int D() const { return c.orientation == 1 ? c.width : c.height; }
  int N() const { return c.orientation == 1 ? c.height : c.width; }
  // Model B has no 276 row: its lines are placed as on any plain tape.
  bool Shifted() const { return c.paper == 276 && kModelA; }
  int W() const { return Shifted() ? 361 : D(); }  // the 264 tape's printable width at 300 dpi
  // Unmirrored, unplaced line i: a row, or a column read from the bottom up.
  bool Source(int i, int k) const {
    if (k < 0 || k >= D()) return false;
    return c.orientation == 1 ? PatternDot(c.pattern, k, i) : PatternDot(c.pattern, i, D() - 1 - k);
  }
  bool Line(int i, int k) const {
    int d = D();
    if (Shifted()) {
      int j = k - 251;  // the margin difference of the 276 and 264 tapes at 300 dpi
      return c.mirror ? Source(i, d - 1 - j) : Source(i, j);
    }
    if (c.paper == 275) {
      // Mirrored, the line moves h dots along; the bytes it moves into are sent as they are.
      if (k < kBlank275 || k >= (d + 7) / 8 * 8) return false;
      return c.mirror ? Source(i, d - 1 - (k - kBlank275)) : Source(i, k);
    }
    if (k >= W()) return false;
    bool dot = c.mirror ? Source(i, d - 1 - k) : Source(i, k);
    int s = (d + 1) / 2 - kStripeHalf;
    if (c.paper == 277 && !c.mirror && k >= s && k < s + kStripe) return false;
    return dot;
  }
  bool LineHasDot(int i) const {
    for (int k = 0; k < D(); ++k)
      if (Source(i, k)) return true;
    return false;
  }
};

class MODEL_SUITE(BandRaster) : public gditest::PdevTest {
 protected:
  testkit::DecodedStream Run(const BandCase& c) {
    MakeBand(c.width, c.height, c.orientation);
    if (c.raw) std::fill(bitmap_.begin(), bitmap_.end(), 0x00);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (PatternDot(c.pattern, x, y)) {
          if (c.raw) bitmap_[static_cast<size_t>(y) * rowBytes() + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
          else SetDot(x, y);
        }
    if (c.raw) {
      // Stray bits beyond the drawn width must not reach the tape.
      for (int y = 0; y < c.height; ++y) bitmap_[static_cast<size_t>(y) * rowBytes() + (c.width - 1) / 8] |= 0x01;
      dm_->appMarker = 0x03030303;
      dm_->appRasterMode = 1;
    }
    dm_->autoCutAtEnd = c.trim;
    dm_->mirrorIndex = c.mirror ? 1 : 0;
    dm_->dmPublic.dmPaperSize = static_cast<short>(c.paper);
    OpenJob();
    SendBandRaster(pdev_.get());
    std::vector<uint8_t> bytes = FinishJob();
    return testkit::DecodeStream(bytes, kTestModel);
  }
};

TEST_F(MODEL_SUITE(BandRaster), WorkedCases) {
  for (const BandCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    testkit::DecodedStream s = Run(c);
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.labels.size(), 1u);
    const testkit::DecodedLabel& label = s.labels[0];
    EXPECT_EQ(label.length, label.lines.size());  // the length announces exactly the lines that follow
    if (c.L >= 0) {
      EXPECT_EQ(label.length, c.L);
    }
    if (c.T >= 0) {
      EXPECT_EQ(label.lead, c.T);
    }
    Reference ref{c};
    int lead = 0;
    while (lead < ref.N() && !ref.LineHasDot(lead)) ++lead;
    EXPECT_EQ(static_cast<int>(label.lead), lead);
    const int before = c.trim && lead == ref.N() ? kTenMm : 0;  // extra feed of an empty page
    for (size_t t = 0; t < label.lines.size(); ++t) {
      const testkit::RasterLine& line = label.lines[t];
      ASSERT_EQ(line.dots, (ref.W() + 7) / 8 * 8) << t;
      int i = static_cast<int>(t) - before;
      for (int k = 0; k < line.dots; ++k) {
        bool want = i >= 0 && i < ref.N() && ref.Line(i, k);
        ASSERT_EQ(line.Dot(k), want) << "tape line " << t << " dot " << k;
      }
    }
  }
}

TEST_F(MODEL_SUITE(BandRaster), LandscapeLineZeroIsTheLeftColumnFromTheBottom) {
  MakeBand(1000, 233, 2);
  for (int y = 0; y < 233; y += 3) SetDot(0, y);  // column 0: rows 0, 3, ..., 231
  OpenJob();
  SendBandRaster(pdev_.get());
  testkit::DecodedStream s = testkit::DecodeStream(FinishJob(), kTestModel);
  ASSERT_EQ(s.labels.size(), 1u);
  const testkit::RasterLine& first = s.labels[0].lines[0];
  for (int k = 0; k < 233; ++k) EXPECT_EQ(first.Dot(k), (232 - k) % 3 == 0) << k;
}

TEST_F(MODEL_SUITE(BandRaster), ApplicationOffsetSetsTheTrailingFeed) {
  MakeBand(64, 40, 1);
  SetDot(5, 3);
  dm_->appMarker = 0x03030303;
  dm_->appFlags = 0x04;
  dm_->appOffset = 100;  // 10 mm
  OpenJob();
  SendBandRaster(pdev_.get());
  testkit::DecodedStream s = testkit::DecodeStream(FinishJob(), kTestModel);
  ASSERT_EQ(s.labels.size(), 1u);
  EXPECT_EQ(s.labels[0].length, 4u + kModelDpi * 100 / 254);
  EXPECT_EQ(s.labels[0].lines.size(), s.labels[0].length);
}

TEST_F(MODEL_SUITE(BandRaster), BandsTheSenderSkipsWriteNothingBeyondTheHeader) {
  struct Case { INT32 surfaceKind, flags; };
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{1, 5}, Case{1, 9}}) {
    TearDown();
    SetUp();
    MakeBand(64, 8, 1);
    pdev_->surfaceKind = c.surfaceKind;
    pdev_->bands[0].flags = c.flags;
    OpenJob();
    SendBandRaster(pdev_.get());
    EXPECT_TRUE(FinishJob().empty()) << c.surfaceKind << " " << c.flags;
  }
  TearDown();
  SetUp();
  MakeBand(64, 8, 1);
  dm_->resolutionIndex = 5;  // no such row: the header goes out, no label follows
  OpenJob();
  SendBandRaster(pdev_.get());
  testkit::DecodedStream s = testkit::DecodeStream(FinishJob(), kTestModel);
  EXPECT_TRUE(s.error.empty()) << s.error;
  EXPECT_TRUE(s.labels.empty());
  EXPECT_EQ(pdev_->headerSent, 1);
}

}  // namespace
