// A page played band by band: the device record's surface made again with a profile of several bands,
// and GDI's banding calls made on it over a real spool job.
#include <gtest/gtest.h>

#include <winplat/control.h>
#include <winplat/gdi_control.h>
#include <winspool.h>

#include <algorithm>
#include <vector>

#include "driver/gdi/driver_entries.h"
#include "surface_test_fixture.h"
#include "testkit/spool.h"
#include "testkit/stream_decoder.h"

namespace {

class MODEL_SUITE(Banding) : public gditest::DriverDcTest {
 protected:
  void TearDown() override {
    if (so_) EngUnlockSurface(so_);
    winplat::ClearFaults();
    DriverDcTest::TearDown();
  }
  // Three strips down the page, each sent as it is finished.
  void EnableThreeBands(INT32 loopFlags, INT32 pageRepeats) {
    DHPDEV dh = reinterpret_cast<DHPDEV>(p_);
    DrvDisableSurface(dh);
    p_->profile.orientationCode = 17;
    p_->profile.minBands = p_->profile.maxBands = 3;
    p_->profile.bandLoopFlags = loopFlags;
    p_->profile.pageRepeatCount = pageRepeats;
    HSURF surface = DrvEnableSurface(dh);
    ASSERT_NE(surface, nullptr);
    so_ = EngLockSurface(surface);
    ASSERT_EQ(p_->bandCount, 3);
    ASSERT_EQ(p_->banded, 1);
    ASSERT_TRUE(winplat::QuerySurface(surface)->banding);
  }
  DWORD StartJob() {
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"bands"), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD job = StartDocPrinterW(dc_->printer(), 1, reinterpret_cast<BYTE*>(&doc));
    EXPECT_NE(job, 0u);
    EXPECT_TRUE(DrvStartDoc(so_, const_cast<LPWSTR>(u"bands"), job));
    return job;
  }
  SURFOBJ* so_ = nullptr;
};

TEST_F(MODEL_SUITE(Banding), BandsAreSentInTurnUntilThePageIsComplete) {
  struct Case {
    const char* what;
    INT32 loopFlags, pageRepeats;
    int passes;                   // times the three bands are played
    std::vector<bool> pageEnds;   // per label
  };
  const Case cases[] = {
      {"one pass", 0, 0, 1, {false, false, true}},
      // Loop flag bit 2 adds a pass over the same page before its end.
      {"two passes", 4, 0, 2, {false, false, false, false, false, true}},
      // A page repeat count of 2 draws the page again after its page end.
      {"page drawn twice", 0, 2, 2, {false, false, true, false, false, true}},
  };
  for (const Case& c : cases) {
    EnableThreeBands(c.loopFlags, c.pageRepeats);
    INT32 step = p_->bands[1].top;
    DWORD job = StartJob();
    ASSERT_TRUE(DrvStartPage(so_));
    EXPECT_EQ(p_->out.fill, 0u) << c.what;  // the header waits for the first band
    POINTL pt{7, 7};
    ASSERT_TRUE(DrvStartBanding(so_, &pt));
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);
    std::vector<INT32> tops;
    for (int i = 0; i < 20 && pt.x != -1; ++i) {
      ASSERT_TRUE(DrvNextBand(so_, &pt)) << c.what;
      tops.push_back(pt.x == -1 ? -1 : pt.y);
      if (pt.x != -1) {
        EXPECT_EQ(pt.x, 0);
      }
    }
    std::vector<INT32> want;
    for (int pass = 0; pass < c.passes; ++pass)
      for (INT32 t : {step, 2 * step, 0}) want.push_back(t);
    want.back() = -1;
    EXPECT_EQ(tops, want) << c.what;
    EXPECT_TRUE(DrvSendPage(so_));  // a banding surface's page is already out
    EXPECT_TRUE(DrvEndDoc(so_, 0));
    ASSERT_TRUE(EndDocPrinter(dc_->printer()));
    testkit::DecodedStream s = testkit::DecodeStream(testkit::job_bytes(job), kTestModel);
    ASSERT_TRUE(s.ok) << c.what << ": " << s.error;
    std::vector<bool> ends;
    for (const auto& label : s.labels) ends.push_back(label.pageEnd);
    EXPECT_EQ(ends, c.pageEnds) << c.what;
    EXPECT_TRUE(s.jobEnd) << c.what;
    EngUnlockSurface(so_);
    so_ = nullptr;
  }
}

TEST_F(MODEL_SUITE(Banding), TheLastBandReportsARefusedWrite) {
  EnableThreeBands(0, 0);
  DWORD job = StartJob();
  ASSERT_TRUE(DrvStartPage(so_));
  POINTL pt{};
  ASSERT_TRUE(DrvStartBanding(so_, &pt));
  winplat::FailNext("WritePrinter", ERROR_NOT_ENOUGH_MEMORY);
  // The band whose output meets the refusal and every band after it report it; the page end at the
  // latest flushes the buffer.
  std::vector<BOOL> results;
  for (int i = 0; i < 3; ++i) {
    SetLastError(0);
    results.push_back(DrvNextBand(so_, &pt));
    if (!results.back()) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)) << "band " << i;
    }
  }
  EXPECT_FALSE(results.back());
  EXPECT_TRUE(std::is_sorted(results.begin(), results.end(), [](BOOL a, BOOL b) { return a > b; }));
  EXPECT_EQ(pt.x, -1);  // the page is complete all the same
  SetLastError(0);
  EXPECT_FALSE(DrvEndDoc(so_, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  ASSERT_TRUE(EndDocPrinter(dc_->printer()));
  EXPECT_TRUE(testkit::job_bytes(job).empty());
}

}  // namespace
