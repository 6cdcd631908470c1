// EngCreateBitmap: row layout per format and direction, zero fill, caller memory, the byte limit and
// the fault switch.
#include <winddi.h>
#include <winplat/control.h>
#include <winplat/gdi_control.h>

#include <algorithm>
#include <vector>

#include "testkit/machine_test.h"

namespace {

class BitmapTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::SetBitmapByteLimit(0);
    winplat::ClearFaults();
    MachineTest::TearDown();
  }
};

HSURF as_surface(HBITMAP h) { return reinterpret_cast<HSURF>(h); }

TEST_F(BitmapTest, RowsArePaddedTo32BitsAndBottomUpBitmapsStartAtTheirLastRow) {
  struct {
    ULONG format;
    LONG width;  // lWidth given
    LONG row;    // bytes per scan line
  } const cases[] = {
      {BMF_1BPP, 0, 4},   {BMF_1BPP, 5, 8},   {BMF_4BPP, 0, 8},   {BMF_8BPP, 0, 16},
      {BMF_8BPP, 18, 20}, {BMF_16BPP, 0, 28}, {BMF_24BPP, 0, 40}, {BMF_32BPP, 0, 52},
  };
  const SIZEL size{13, 5};
  for (const auto& c : cases) {
    for (FLONG direction : {FLONG(0), FLONG(BMF_TOPDOWN)}) {
      SCOPED_TRACE(testing::Message() << "format " << c.format << " lWidth " << c.width << " fl " << direction);
      HBITMAP h = EngCreateBitmap(size, c.width, c.format, direction, nullptr);
      ASSERT_NE(h, nullptr) << GetLastError();
      SURFOBJ* so = EngLockSurface(as_surface(h));
      ASSERT_NE(so, nullptr);
      EXPECT_EQ(so->hsurf, as_surface(h));
      EXPECT_EQ(so->iType, STYPE_BITMAP);
      EXPECT_EQ(so->iBitmapFormat, c.format);
      EXPECT_EQ(so->sizlBitmap.cx, 13);
      EXPECT_EQ(so->sizlBitmap.cy, 5);
      EXPECT_EQ(so->cjBits, ULONG(c.row * 5));
      auto* bits = static_cast<BYTE*>(so->pvBits);
      if (direction) {
        EXPECT_EQ(so->lDelta, c.row);
        EXPECT_EQ(so->pvScan0, so->pvBits);
        EXPECT_TRUE(so->fjBitmap & BMF_TOPDOWN);
      } else {
        EXPECT_EQ(so->lDelta, -c.row);
        EXPECT_EQ(so->pvScan0, bits + 4 * c.row);
      }
      EXPECT_TRUE(std::all_of(bits, bits + so->cjBits, [](BYTE b) { return b == 0; }));
      EngUnlockSurface(so);
      EXPECT_TRUE(EngDeleteSurface(as_surface(h)));
    }
  }
}

TEST_F(BitmapTest, CallerMemoryIsUsedInPlace) {
  std::vector<BYTE> memory(8 * 4, 0xEE);
  HBITMAP h = EngCreateBitmap(SIZEL{6, 4}, 8, BMF_8BPP, 0, memory.data());
  ASSERT_NE(h, nullptr);
  SURFOBJ* so = EngLockSurface(as_surface(h));
  EXPECT_EQ(so->pvBits, memory.data());
  EXPECT_EQ(so->pvScan0, memory.data() + 24);
  EXPECT_EQ(so->lDelta, -8);
  EXPECT_EQ(memory[0], 0xEE);  // the caller's bytes are not cleared
  EngUnlockSurface(so);
  EXPECT_TRUE(EngDeleteSurface(as_surface(h)));
}

TEST_F(BitmapTest, ByteLimitAndFaultSwitchRefuseTheAllocation) {
  struct {
    const char* how;
    LONG height;
    bool created;
  } const cases[] = {{"process", 25, true}, {"process", 26, false}, {"machine", 25, true}, {"machine", 26, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.how << " " << c.height);
    if (std::string(c.how) == "process") {
      winplat::SetBitmapByteLimit(1000);
    } else {
      winplat::SetBitmapByteLimit(0);
      winplat::SetMachineSetting("gdi", "BitmapByteLimit", "1000");
    }
    SetLastError(0);
    HBITMAP h = EngCreateBitmap(SIZEL{40, c.height}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);  // 40 bytes a row
    EXPECT_EQ(h != nullptr, c.created);
    if (h)
      EXPECT_TRUE(EngDeleteSurface(as_surface(h)));
    else
      EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  }
  winplat::SetBitmapByteLimit(0);
  winplat::SetMachineSetting("gdi", "BitmapByteLimit", "");
  EXPECT_EQ(winplat::BitmapByteLimit(), winplat::kDefaultBitmapByteLimit);

  winplat::FailNext("EngCreateBitmap", ERROR_NOT_ENOUGH_MEMORY, 1);
  HBITMAP first = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, 0, nullptr);
  HBITMAP second = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, 0, nullptr);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
  HBITMAP third = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, 0, nullptr);
  EXPECT_NE(third, nullptr);
  EngDeleteSurface(as_surface(first));
  EngDeleteSurface(as_surface(third));
}

TEST_F(BitmapTest, BadSizesAndFormatsAreInvalidParameters) {
  struct {
    SIZEL size;
    ULONG format;
  } const cases[] = {{{0, 4}, BMF_1BPP}, {{4, -1}, BMF_8BPP}, {{4, 4}, BMF_8RLE}, {{4, 4}, 0}, {{4, 4}, BMF_PNG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, 0, c.format, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
