// The entries with fixed answers: print query, colour profile, document events, driver upgrade.
#include <gtest/gtest.h>
#include <winddiui.h>
#include <windows.h>

#include "entry_fixture.h"

namespace uitest {
namespace {

// A last error that none of the entries sets, so finding it again means the entry left the error
// alone.
constexpr DWORD kSentinel = 0x5EED;

TEST(MODEL_SUITE(QueryEntries), PrintQueryNeverHoldsAJobBack) {
  // Starts at a value other than zero, so the zero below must have been written by the entry. The
  // call after it shows that the pointer may also be null.
  DWORD resource = 77;
  EXPECT_TRUE(DevQueryPrint(nullptr, nullptr, &resource));
  EXPECT_EQ(resource, 0u);
  EXPECT_TRUE(DevQueryPrint(nullptr, nullptr, nullptr));
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(DevQueryPrintEx(&info));
}

TEST(MODEL_SUITE(QueryEntries), NoColourProfileAndNoDocumentEvent) {
  SetLastError(kSentinel);
  EXPECT_FALSE(DrvQueryColorProfile(nullptr, nullptr, 0, nullptr, nullptr, nullptr));
  // 50 is ERROR_NOT_SUPPORTED.
  EXPECT_EQ(GetLastError(), 50u);
  for (INT event : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    SetLastError(kSentinel);
    // Zero is the answer for an unsupported event, and it comes without an error.
    EXPECT_EQ(DrvDocumentEvent(nullptr, nullptr, event, 0, nullptr, 0, nullptr), 0) << event;
    EXPECT_EQ(GetLastError(), kSentinel) << event;
  }
}

TEST(MODEL_SUITE(QueryEntries), UpgradeTakesLevelsOneAndTwoWithTheirInformation) {
  // Left zeroed: the entry accepts it at levels 1 and 2, so only the level and the presence of the
  // pointer decide.
  DRIVER_UPGRADE_INFO_1 info{};
  struct Case {
    DWORD level;
    bool info;
    BOOL result;
  } cases[] = {{0, true, FALSE}, {1, true, TRUE},   {2, true, TRUE},
               {3, true, FALSE}, {1, false, FALSE}, {2, false, FALSE}};
  for (const Case& c : cases) {
    SetLastError(kSentinel);
    EXPECT_EQ(DrvUpgradePrinter(c.level, c.info ? reinterpret_cast<LPBYTE>(&info) : nullptr), c.result) << c.level;
    EXPECT_EQ(GetLastError(), c.result ? kSentinel : static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.level;
  }
}

}  // namespace
}  // namespace uitest
