// The output buffer against a real spool job: what is buffered, what goes straight through, and the
// silence after the first refused write.
#include <gtest/gtest.h>

#include <winplat/control.h>

#include "driver/gdi/spool_buffer.h"
#include "gdi_test_support.h"
#include "testkit/strings.h"

namespace {

class MODEL_SUITE(SpoolBuffer) : public gditest::PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    OpenJob();
  }
  std::vector<BYTE> Bytes(size_t n, unsigned seed) { return gditest::RandomBytes(n, seed); }
};

TEST_F(MODEL_SUITE(SpoolBuffer), CapacityIsBufferedOneMoreGoesStraightThrough) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> a = Bytes(10, 1), full = Bytes(63488, 2), over = Bytes(63489, 3), tail = Bytes(5, 4);
  EXPECT_TRUE(WriteSpoolData(p, a.data(), 10));
  EXPECT_EQ(p->out.fill, 10u);
  // Exactly the capacity: the earlier bytes are flushed and the whole write is kept.
  EXPECT_TRUE(WriteSpoolData(p, full.data(), 63488));
  EXPECT_EQ(p->out.fill, 63488u);
  EXPECT_TRUE(WriteSpoolData(p, over.data(), 63489));
  EXPECT_EQ(p->out.fill, 0u);
  EXPECT_TRUE(WriteSpoolData(p, tail.data(), 5));
  EXPECT_TRUE(WriteSpoolData(p, nullptr, 0));
  std::vector<BYTE> want;
  for (auto* v : {&a, &full, &over, &tail}) want.insert(want.end(), v->begin(), v->end());
  EXPECT_TRUE(testkit::BytesEqual(want, FinishJob()));
  EXPECT_TRUE(p->out.state & kOutWroteSome);
}

TEST_F(MODEL_SUITE(SpoolBuffer), AWriteReachingTheCapacityFlushesFirst) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> a = Bytes(63000, 5), b = Bytes(488, 6), c = Bytes(487, 7);
  EXPECT_TRUE(WriteSpoolData(p, a.data(), 63000));
  EXPECT_TRUE(WriteSpoolData(p, c.data(), 487));  // 63487: still below the capacity
  EXPECT_EQ(p->out.fill, 63487u);
  EXPECT_TRUE(WriteSpoolData(p, b.data(), 488));
  EXPECT_EQ(p->out.fill, 488u);
}

TEST_F(MODEL_SUITE(SpoolBuffer), AfterARefusedWriteNothingReachesTheSpooler) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> a = Bytes(100, 8), big = Bytes(70000, 9);
  EXPECT_TRUE(WriteSpoolData(p, a.data(), 100));
  winplat::FailNext("WritePrinter", ERROR_PRINT_CANCELLED);
  EXPECT_FALSE(FlushSpoolBuffer(p));
  EXPECT_EQ(p->out.fill, 0u);
  EXPECT_TRUE(p->out.state & kOutWriteFailed);
  EXPECT_EQ(p->out.writeError, static_cast<DWORD>(ERROR_PRINT_CANCELLED));
  // The switch fired once; the spooler would take these, but the job stays silent.
  EXPECT_TRUE(WriteSpoolData(p, a.data(), 100));
  EXPECT_FALSE(FlushSpoolBuffer(p));
  EXPECT_EQ(p->out.fill, 0u);
  EXPECT_FALSE(WriteSpoolData(p, big.data(), 70000));
  EXPECT_TRUE(FinishJob().empty());
}

TEST_F(MODEL_SUITE(SpoolBuffer), AFailureMidJobKeepsWhatWentBefore) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> big = Bytes(70000, 10), more = Bytes(70000, 11);
  winplat::FailNext("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1);
  EXPECT_TRUE(WriteSpoolData(p, big.data(), 70000));
  EXPECT_FALSE(WriteSpoolData(p, more.data(), 70000));
  EXPECT_TRUE(testkit::BytesEqual(big, FinishJob()));
}

TEST_F(MODEL_SUITE(SpoolBuffer), ShortWritesAreContinuedUntilEveryByteIsTaken) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> small = Bytes(5000, 16), big = Bytes(70001, 17);
  struct {
    DWORD max_bytes;
    unsigned after, times;
  } const cases[] = {{1, 0, 3}, {4096, 0, 0}, {999, 1, 7}};
  std::vector<BYTE> want;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_bytes);
    winplat::ShortWriteNext("WritePrinter", c.max_bytes, c.after, c.times);
    EXPECT_TRUE(WriteSpoolData(p, small.data(), DWORD(small.size())));
    EXPECT_TRUE(FlushSpoolBuffer(p));
    EXPECT_TRUE(WriteSpoolData(p, big.data(), DWORD(big.size())));
    for (auto* v : {&small, &big}) want.insert(want.end(), v->begin(), v->end());
  }
  winplat::ClearFaults();
  EXPECT_FALSE(p->out.state & kOutWriteFailed);
  EXPECT_TRUE(testkit::BytesEqual(want, FinishJob()));
}

TEST_F(MODEL_SUITE(SpoolBuffer), AWriteThatTakesNothingFailsTheJobWithWriteFault) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> a = Bytes(300, 18), b = Bytes(70000, 19);
  EXPECT_TRUE(WriteSpoolData(p, a.data(), 300));
  EXPECT_TRUE(FlushSpoolBuffer(p));
  // A partial write from the spooler (armed in-process), then one that takes nothing (machine.ini).
  winplat::ShortWriteNext("WritePrinter", 1000);
  winplat::SetMachineSetting("short_writes", "WritePrinter", "0");
  EXPECT_FALSE(WriteSpoolData(p, b.data(), 70000));
  winplat::SetMachineSetting("short_writes", "WritePrinter", "");
  winplat::ClearFaults();
  EXPECT_TRUE(p->out.state & kOutWriteFailed);
  EXPECT_EQ(p->out.writeError, static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_FALSE(WriteSpoolData(p, a.data(), 300) && FlushSpoolBuffer(p));
  std::vector<BYTE> want = a;
  want.insert(want.end(), b.begin(), b.begin() + 1000);
  EXPECT_TRUE(testkit::BytesEqual(want, FinishJob()));
}

TEST_F(MODEL_SUITE(SpoolBuffer), PiecesAreOneUnitAndMustAddUp) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> a = Bytes(3, 12), b = Bytes(4, 13), big = Bytes(64000, 14);
  const SPOOL_PIECE two[] = {{a.data(), 3}, {b.data(), 4}};
  EXPECT_FALSE(WriteSpoolPieces(p, 2, 8, two));
  EXPECT_FALSE(WriteSpoolPieces(p, 2, 6, two));
  const SPOOL_PIECE missing[] = {{a.data(), 3}, {nullptr, 0}};
  EXPECT_FALSE(WriteSpoolPieces(p, 2, 3, missing));
  EXPECT_EQ(p->out.fill, 0u);
  EXPECT_TRUE(WriteSpoolPieces(p, 2, 7, two));
  EXPECT_EQ(p->out.fill, 7u);
  const SPOOL_PIECE large[] = {{big.data(), 64000}, {a.data(), 3}};
  EXPECT_TRUE(WriteSpoolPieces(p, 2, 64003, large));
  EXPECT_EQ(p->out.fill, 0u);
  std::vector<BYTE> want;
  for (auto* v : {&a, &b, &big, &a}) want.insert(want.end(), v->begin(), v->end());
  EXPECT_TRUE(testkit::BytesEqual(want, FinishJob()));
}

TEST_F(MODEL_SUITE(SpoolBuffer), PrefixWriterSendsTheFirstBytesAndEmpties) {
  PDEV* p = pdev_.get();
  std::vector<BYTE> a = Bytes(50, 15);
  EXPECT_TRUE(WriteSpoolData(p, a.data(), 50));
  EXPECT_TRUE(WriteSpoolPrefix(p, 20));
  EXPECT_EQ(p->out.fill, 0u);
  EXPECT_TRUE(testkit::BytesEqual(std::span<const BYTE>(a.data(), 20), FinishJob()));
}

}  // namespace
