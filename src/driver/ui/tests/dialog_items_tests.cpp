// The value helpers of the pages, and the spin helpers' word order on a real up-down control.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <vector>

#include "device_tree_fixture.h"
#include "driver/ui/dialog_items.h"

namespace {

// The next value is the nearest multiple of the step strictly beyond the current one, in the
// step's direction: 7 goes up to 10 and down to 5, while 10 itself goes on to 15. Negative values
// follow the same rule, so -3 goes up to 0 and down to -5. INT_MIN is a step of its own kind, as
// its magnitude doesn't fit in 32 bits.
TEST(MODEL_SUITE(DialogItems), NextStepValue) {
  struct Case {
    INT32 step, value, next;
  } cases[] = {
      {5, 7, 10},  {5, 10, 15}, {5, 0, 5},    {5, -3, 0},   {5, -5, 0},   {5, -6, -5},  {1, 9, 10},
      {-5, 7, 5},  {-5, 5, 0},  {-5, 0, -5},  {-5, -3, -5}, {-5, -5, -10}, {-1, 9, 8},
      {INT_MIN, 0, INT_MIN},
  };
  for (const Case& c : cases) {
    INT32 next = 12345;
    EXPECT_TRUE(NextStepValue(c.step, c.value, &next)) << c.step << " " << c.value;
    EXPECT_EQ(next, c.next) << c.step << " " << c.value;
  }
  // From INT_MAX, 2147483647, the next multiple of 10 would be 2147483650, which doesn't fit. A
  // refusal leaves the output alone.
  struct Refused {
    INT32 step, value;
  } refused[] = {{0, 7}, {10, INT_MAX}, {-10, INT_MIN}};  // no step; nothing beyond 32 bits
  for (const Refused& r : refused) {
    INT32 next = 12345;
    EXPECT_FALSE(NextStepValue(r.step, r.value, &next)) << r.step << " " << r.value;
    EXPECT_EQ(next, 12345);
  }
}

TEST(MODEL_SUITE(DialogItems), SmallValueHelpers) {
  struct Case {
    const char16_t *a, *b;
    int sign;
  } cases[] = {{u"a", u"b", -1}, {u"b", u"a", 1}, {u"tape", u"tape", 0}, {u"a", u"A", 1}, {u"ab", u"a", 1}, {u"", u"a", -1}};
  for (const Case& c : cases) {
    int r = CompareWide(c.a, c.b);
    // Only the sign is compared, as the size of the difference is no part of the contract.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  EXPECT_EQ(HighWord(0x12345678), 0x1234);
  EXPECT_EQ(LowWord(0xBEEF), 0xBEEF);
  // Two bytes longer than the block, so a write past 2048 would show.
  std::vector<BYTE> block(2050, 0xCC);
  EXPECT_EQ(ZeroBlock2048(block.data()), block.data());
  EXPECT_EQ(block[2047], 0);
  EXPECT_EQ(block[2048], 0xCC);
  PRINTER_INFO_4W info{nullptr, nullptr, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED};
  EXPECT_EQ(GetPrinterAttributes(&info), static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_SHARED));
}

class MODEL_SUITE(SpinItems) : public testkit::MachineTest {};

TEST_F(MODEL_SUITE(SpinItems), RangeAndPositionOfTheLengthSpin) {
  // A plain static window can stand in for the dialog, since the helpers only need a parent whose
  // child has the right id.
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD, 0, 0, 16, 20, dialog,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLengthSpinId)), nullptr, nullptr),
            nullptr);
  SetSpinRange(dialog, kLengthSpinId, 5, 300);
  EXPECT_EQ(SendDlgItemMessageW(dialog, kLengthSpinId, UDM_GETRANGE, 0, 0), MAKELONG(300, 5));  // upper low, lower high
  SetSpinPosition(dialog, kLengthSpinId, 120);
  EXPECT_EQ(GetSpinPosition(dialog), 120);  // without a buddy the high word reports the error
  DestroyWindow(dialog);
}

}  // namespace
