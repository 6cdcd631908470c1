// The engine's recording mode: the outermost Eng* drawing calls of the recording thread, with their
// arguments, result and the destination as it was during the call.
#include <winddi.h>
#include <winplat/engine_record_control.h>

#include <memory>
#include <thread>
#include <vector>

#include "bitmap.h"
#include "testkit/machine_test.h"

namespace blt_test {
namespace {

using winplat::EngineCall;

class EngineRecordTest : public testkit::MachineTest {
 protected:
  // A failed ASSERT leaves a test early, possibly with recording still on. Stopping here keeps
  // that state out of the next test.
  void TearDown() override {
    winplat::StopEngineRecording();
    MachineTest::TearDown();
  }
};

TEST_F(EngineRecordTest, StretchBltRopIsRecordedOnceWithItsArgumentsAndTheDestinationDuringTheCall) {
  Bitmap src(BMF_8BPP, 2, 2), mask(BMF_1BPP, 2, 2);
  // All mask bits are set, so the low byte of the ROP4 applies to each pixel.
  mask.fill(1);
  BRUSHOBJ brush{};
  brush.iSolidColor = 0x5A;
  COLORADJUSTMENT ca{};
  RECTL to{1, 2, 5, 6}, from{0, 0, 2, 2};
  POINTL org{3, 4};
  SURFOBJ* dest = nullptr;
  winplat::StartEngineRecording();
  {
    // After this block the saved pointer may only be compared, not followed. The size, format and
    // stride checked below must therefore have been taken while the call ran.
    Bitmap scratch(BMF_8BPP, 7, 9);  // gone before the record is read
    dest = scratch.so();
    ASSERT_TRUE(EngStretchBltROP(dest, src.so(), mask.so(), nullptr, nullptr, &ca, &org, &to, &from, nullptr, HALFTONE,
                                 &brush, 0xAAF0));
  }
  std::vector<EngineCall> calls = winplat::StopEngineRecording();
  ASSERT_EQ(calls.size(), 1u);
  const EngineCall& c = calls[0];
  EXPECT_EQ(c.name, "EngStretchBltROP");
  EXPECT_EQ(c.dest, dest);
  EXPECT_EQ(c.src, src.so());
  EXPECT_EQ(c.mask, mask.so());
  EXPECT_EQ(c.colorAdjust, &ca);
  EXPECT_EQ(c.brush, &brush);
  // These parts of a record can be absent, so they are checked before being followed. An ASSERT is
  // needed: carrying on after a failure would dereference an absent value.
  ASSERT_TRUE(c.destRect && c.srcRect && c.htOrigin);
  EXPECT_EQ(c.destRect->right, 5);
  EXPECT_EQ(c.destRect->bottom, 6);
  EXPECT_EQ(c.srcRect->right, 2);
  EXPECT_EQ(c.htOrigin->x, 3);
  EXPECT_EQ(c.htOrigin->y, 4);
  // A stretch names its source by rectangle, so the source point stays absent, the reverse of
  // EngCopyBits in the next test.
  EXPECT_FALSE(c.srcPoint);
  EXPECT_EQ(c.mode, ULONG(HALFTONE));
  EXPECT_EQ(c.rop, ROP4(0xAAF0));
  EXPECT_EQ(c.destSize.cx, 7);
  EXPECT_EQ(c.destSize.cy, 9);
  EXPECT_EQ(c.destFormat, ULONG(BMF_8BPP));
  EXPECT_EQ(c.destDelta, 8);  // rows of 7 bytes padded to 32 bits, top-down
  EXPECT_EQ(c.destFlags & BMF_TOPDOWN, BMF_TOPDOWN);
  EXPECT_TRUE(c.result);
}

// EngCopyBits runs the copy as an EngBitBlt; only the call the caller made is recorded.
TEST_F(EngineRecordTest, OnlyTheOutermostCallIsRecordedInOrderWithItsResult) {
  Bitmap src(BMF_1BPP, 8, 8), dst(BMF_1BPP, 8, 8);
  RECTL rect{0, 0, 8, 8}, bad{0, 0, 4, 4};
  POINTL at{0, 0};
  winplat::StartEngineRecording();
  ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, &at));
  // The call fails because the source rectangle is null; the rectangle named bad is an ordinary
  // destination. A failed call must still take its place in the record, with a false result.
  ASSERT_FALSE(EngStretchBltROP(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &bad, nullptr, nullptr,
                                COLORONCOLOR, nullptr, 0xCCCC));
  // ROP 0x00 writes zeros whatever the operands are, so neither a source nor a brush is needed.
  ASSERT_TRUE(
      EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr, nullptr, 0x0000));
  std::vector<EngineCall> calls = winplat::StopEngineRecording();
  // Three calls made, three recorded. An inner blit recorded as well would raise the count and
  // shift the entries checked below.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "EngCopyBits");
  EXPECT_EQ(calls[0].src, src.so());
  ASSERT_TRUE(calls[0].srcPoint);
  EXPECT_EQ(calls[0].rop, ROP4(0));  // EngCopyBits takes no ROP of its caller
  EXPECT_TRUE(calls[0].result);
  EXPECT_EQ(calls[1].name, "EngStretchBltROP");
  EXPECT_FALSE(calls[1].srcRect);
  EXPECT_FALSE(calls[1].result);
  EXPECT_EQ(calls[2].name, "EngBitBlt");
  EXPECT_EQ(calls[2].rop, ROP4(0x0000));
  EXPECT_TRUE(calls[2].result);
}

TEST_F(EngineRecordTest, NothingIsRecordedWhenRecordingIsOffOrOnAnotherThread) {
  Bitmap src(BMF_8BPP, 4, 4), dst(BMF_8BPP, 4, 4);
  RECTL to{0, 0, 4, 4}, from{0, 0, 2, 2};
  // One call shared by all the phases, so only the recording state or the calling thread differs
  // between them. It captures by reference and runs on whichever thread invokes it.
  auto stretch = [&] {
    return EngStretchBltROP(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr,
                            COLORONCOLOR, nullptr, 0xCCCC);
  };
  EXPECT_FALSE(winplat::EngineRecording());
  ASSERT_TRUE(stretch());
  // Stopping without having started is allowed and gives an empty list.
  EXPECT_TRUE(winplat::StopEngineRecording().empty());

  winplat::StartEngineRecording();
  ASSERT_TRUE(stretch());
  // The returned record is dropped on purpose. The stretch after it runs with recording off, so
  // neither of the two may show up in the final list.
  winplat::StopEngineRecording();
  ASSERT_TRUE(stretch());
  winplat::StartEngineRecording();  // a new record: the earlier one is not carried over
  EXPECT_TRUE(winplat::EngineRecording());
  BOOL other = FALSE;
  // The join must come before other is read. Recording is still on at this point, but it belongs
  // to the thread that started it, so the worker's stretch succeeds without leaving an entry.
  std::thread([&] { other = stretch(); }).join();
  EXPECT_TRUE(other);
  EXPECT_TRUE(winplat::StopEngineRecording().empty());
  EXPECT_FALSE(winplat::EngineRecording());
}

}  // namespace
}  // namespace blt_test
