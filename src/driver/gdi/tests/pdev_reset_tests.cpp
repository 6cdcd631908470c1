// DrvResetPDEV in the middle of a job: what the old record writes into the spool job and what the new
// record takes over.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/common/string_helpers.h"
#include "pdev_entry_fixture.h"
#include "testkit/strings.h"

namespace {

using gditest::DriverEntry;

class MODEL_SUITE(PdevReset) : public gditest::PdevEntryTest {
 protected:
  void SetUp() override {
    PdevEntryTest::SetUp();
    Begin();
  }
  // Two fresh records and a fresh job.
  void Begin() {
    old_ = Enable();
    new_ = Enable();
    ASSERT_TRUE(old_ && new_);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"label"), nullptr, const_cast<LPWSTR>(u"RAW")};
    job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&doc));
    ASSERT_NE(job_, 0u);
  }
  // The spooled bytes of the job once it ends.
  std::vector<uint8_t> Reset() {
    EXPECT_TRUE(DriverEntry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(reinterpret_cast<DHPDEV>(old_),
                                                                  reinterpret_cast<DHPDEV>(new_)));
    EndDocPrinter(printer_);
    return testkit::job_bytes(job_);
  }
  // A job two pages in whose header went out, with escape data from a label application.
  void MidJob(DWORD state) {
    old_->out.state = state;
    old_->headerSent = 1;
    old_->pagesStarted = 2;
    old_->pagesOfJob = 2;
    old_->pagesEver = 5;
    CopyString(old_->documentName, kNameChars, u"Shipping labels");
    old_->jobId = job_;
    old_->escapeData.flags = kEscCutOverrides;
    old_->escapeData.cutOverride = 1;
    old_->escapeOverrides.flags = kOvrDensity;
    old_->escapeOverrides.density = -2;
    old_->pageStoreHead = &chain_[0];
    old_->pageStoreTail = &chain_[1];
  }

  PDEV* old_ = nullptr;
  PDEV* new_ = nullptr;
  DWORD job_ = 0;
  int chain_[2] = {};
};

TEST_F(MODEL_SUITE(PdevReset), OldRecordClosesItsPageAndCutsUnlessAnApplicationDrives) {
  struct Case {
    bool marked;
    INT32 cutIndex;
    DWORD state;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {false, 0, kOutJobOpen | kOutPageOpen, {0x0C, 0x0B, 0x0C}},  // cut after every label
      {false, 1, kOutJobOpen, {0x0B, 0x0C}},                       // cut after the job
      {false, 2, kOutJobOpen | kOutPageOpen, {0x0C, 0x0C}},        // no cut: no VT
      {true, 0, kOutJobOpen | kOutPageOpen, {0x0C}},
      {false, 0, kOutPageOpen, {0x0C}},
      {false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "marked " << c.marked << " cut " << c.cutIndex << " state " << c.state);
    if (&c != &cases.front()) Begin();  // SetUp began the first
    MidJob(c.state);
    old_->dm->tapeCutIndex = c.cutIndex;
    if (c.marked) old_->dm->appMarker = 0x03030303;
    EXPECT_TRUE(testkit::BytesEqual(c.bytes, Reset()));
    EXPECT_EQ(old_->out.state & (kOutJobOpen | kOutPageOpen), 0u);
    bool job = c.state & kOutJobOpen;
    EXPECT_EQ(new_->headerSent, job ? 1 : 0) << "the header is not sent again";
    EXPECT_EQ(new_->escapeData.flags, job ? kEscCutOverrides : 0u);
    EXPECT_EQ(new_->escapeOverrides.density, job ? -2 : 0);
  }
}

TEST_F(MODEL_SUITE(PdevReset), NewRecordContinuesTheJobsCountersNamesAndChain) {
  MidJob(kOutJobOpen);
  Reset();
  EXPECT_EQ(new_->pagesOfJob, 2);
  EXPECT_EQ(new_->pagesEver, 5);
  EXPECT_EQ(new_->pagesStarted, 0) << "the new record's first page is its own";
  EXPECT_EQ(std::u16string(new_->documentName), u"Shipping labels");
  EXPECT_EQ(std::u16string(new_->logicalAddress), u"FILE:");
  EXPECT_EQ(new_->jobId, job_);
  EXPECT_EQ(new_->pageStoreHead, &chain_[0]);
  EXPECT_EQ(new_->pageStoreTail, &chain_[1]);
  EXPECT_EQ(old_->pageStoreHead, nullptr) << "moved, so only one record frees it";
  EXPECT_EQ(old_->pageStoreTail, nullptr);
}

TEST_F(MODEL_SUITE(PdevReset), EmptyNameAndJobZeroLeaveTheNewRecordsOwn) {
  MidJob(kOutJobOpen);
  old_->documentName[0] = 0;
  old_->jobId = 0;
  CopyString(new_->documentName, kNameChars, u"Own");
  new_->jobId = 77;
  Reset();
  EXPECT_EQ(std::u16string(new_->documentName), u"Own");
  EXPECT_EQ(new_->jobId, 77u);
}

TEST_F(MODEL_SUITE(PdevReset), AFailedWriteStaysFailedOnTheNewRecord) {
  MidJob(kOutJobOpen | kOutPageOpen | kOutWriteFailed);
  old_->out.writeError = ERROR_PRINT_CANCELLED;
  EXPECT_TRUE(Reset().empty());
  EXPECT_NE(new_->out.state & kOutWriteFailed, 0u);
  EXPECT_EQ(new_->out.writeError, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
}

}  // namespace
