// The job attributes for a printer on a port of another kind (FILE:), where the label winder never
// comes in: the record of each level and the copies of the merged DEVMODE.
#include <gtest/gtest.h>
#include <winddiui.h>
#include <windows.h>

#include <cstring>

#include "entry_fixture.h"

namespace uitest {
namespace {

constexpr DWORD kSentinel = 0x5EED;
constexpr short kDpi = kModelA ? 300 : 360;

class MODEL_SUITE(JobAttributes) : public EntryTest {
 protected:
  // The block after the call, kUntouched where nothing was written.
  ATTRIBUTE_INFO_4 Query(DWORD level, PDEVMODEW dm, BOOL expected = TRUE) {
    ATTRIBUTE_INFO_4 a;
    std::memset(&a, kUntouched, sizeof a);
    EXPECT_EQ(DrvQueryJobAttributes(printer_, dm, level, reinterpret_cast<LPBYTE>(&a)), expected) << level;
    return a;
  }
};

TEST_F(MODEL_SUITE(JobAttributes), EachLevelWritesItsRecordOnly) {
  constexpr DWORD kNotWritten = 0xABABABAB;
  constexpr short kNotWrittenShort = static_cast<short>(0xABAB);
  auto dm = MarkedDevMode();
  dm->dm.dmPublic.dmFields |= DM_COPIES;
  dm->dm.dmPublic.dmCopies = 3;
  for (DWORD level : {1u, 2u, 3u, 4u, 5u, 0u}) {
    ATTRIBUTE_INFO_4 a = Query(level, &dm->dm.dmPublic);
    bool two = level >= 2 && level <= 4, three = level == 3 || level == 4, four = level == 4;
    EXPECT_EQ(a.dwJobNumberOfPagesPerSide, 1u) << level;
    EXPECT_EQ(a.dwDrvNumberOfPagesPerSide, 1u) << level;
    EXPECT_EQ(a.dwNupBorderFlags, 1u) << level;
    EXPECT_EQ(a.dwJobPageOrderFlags, 0u) << level;
    EXPECT_EQ(a.dwDrvPageOrderFlags, 0u) << level;
    EXPECT_EQ(a.dwJobNumberOfCopies, 3u) << level;
    EXPECT_EQ(a.dwDrvNumberOfCopies, 3u) << level;
    EXPECT_EQ(a.dwColorOptimization, two ? 0u : kNotWritten) << level;
    EXPECT_EQ(a.dmPrintQuality, three ? kDpi : kNotWrittenShort) << level;
    EXPECT_EQ(a.dmYResolution, three ? kDpi : kNotWrittenShort) << level;
    EXPECT_EQ(a.dwDuplexFlags, four ? 0u : kNotWritten) << level;
    EXPECT_EQ(a.dwNupDirection, four ? 0u : kNotWritten) << level;
    EXPECT_EQ(a.dwBookletFlags, four ? 0u : kNotWritten) << level;
    EXPECT_EQ(a.dwScalingPercentX, four ? 100u : kNotWritten) << level;
    EXPECT_EQ(a.dwScalingPercentY, four ? 100u : kNotWritten) << level;
  }
}

// Without the caller's DEVMODE the printer's own (here the defaults) gives copies and resolution.
TEST_F(MODEL_SUITE(JobAttributes), WithoutADevModeThePrintersSettingsAnswer) {
  ATTRIBUTE_INFO_4 a = Query(4, nullptr);
  EXPECT_EQ(a.dwJobNumberOfCopies, 1u);
  EXPECT_EQ(a.dwDrvNumberOfCopies, 1u);
  EXPECT_EQ(a.dmPrintQuality, kDpi);
  EXPECT_EQ(a.dmYResolution, kDpi);
  EXPECT_EQ(a.dwScalingPercentX, 100u);
  // Copies only count with their field bit.
  auto dm = MarkedDevMode();
  dm->dm.dmPublic.dmFields &= ~static_cast<DWORD>(DM_COPIES);
  dm->dm.dmPublic.dmCopies = 5;
  EXPECT_EQ(Query(1, &dm->dm.dmPublic).dwJobNumberOfCopies, 1u);
}

TEST_F(MODEL_SUITE(JobAttributes), FailuresOfThePrinterOrTheBlock) {
  ATTRIBUTE_INFO_4 a{};
  SetLastError(kSentinel);
  EXPECT_FALSE(DrvQueryJobAttributes(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(&a)));
  EXPECT_FALSE(DrvQueryJobAttributes(printer_, nullptr, 4, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace uitest
