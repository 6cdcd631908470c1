// The job state a record hands on when GDI replaces it in the middle of a job.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/gdi/record_carry.h"
#include "gdi_test_support.h"
#include "testkit/strings.h"

namespace {

class MODEL_SUITE(RecordCarry) : public gditest::PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    next_ = std::make_unique<PDEV>();
    std::memset(next_.get(), 0, sizeof(PDEV));
    pdev_->headerSent = 1;
    pdev_->escapeData.flags = 0x13;
    pdev_->escapeData.errorLogBlock[523] = 0x77;
    pdev_->escapeOverrides.speed = 3;
  }
  std::unique_ptr<PDEV> next_;
};

TEST_F(MODEL_SUITE(RecordCarry), EscapeStateTravelsWhole) {
  EXPECT_TRUE(CopyEscapeState(next_.get(), pdev_.get()));
  EXPECT_EQ(next_->headerSent, 1);
  EXPECT_EQ(0, std::memcmp(&next_->escapeData, &pdev_->escapeData, sizeof(ESCAPE_JOB_DATA)));
  EXPECT_EQ(0, std::memcmp(&next_->escapeOverrides, &pdev_->escapeOverrides, sizeof(ESCAPE_JOB_OVERRIDES)));
  EXPECT_FALSE(CopyEscapeState(next_.get(), nullptr));
  EXPECT_TRUE(CopyEscapeState(nullptr, pdev_.get()));
  EXPECT_FALSE(CopyEscapeStateTo(nullptr, pdev_.get()));
  EXPECT_TRUE(CopyEscapeStateTo(next_.get(), nullptr));
}

TEST_F(MODEL_SUITE(RecordCarry), OldRecordClosesItsPageByCutChoice) {
  struct Case { int cutIndex; bool marked; std::vector<uint8_t> bytes; };
  const Case cases[] = {{0, false, {0x0B, 0x0C}}, {1, false, {0x0B, 0x0C}}, {2, false, {0x0C}}, {0, true, {}}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    dm_->tapeCutIndex = c.cutIndex;
    if (c.marked) dm_->appMarker = 0x03030303;
    OpenJob();
    CarryResetState(pdev_.get(), next_.get());
    EXPECT_EQ(next_->escapeData.errorLogBlock[523], 0x77);
    EXPECT_TRUE(testkit::BytesEqual(c.bytes, FinishJob())) << c.cutIndex << " " << c.marked;
  }
}

}  // namespace
