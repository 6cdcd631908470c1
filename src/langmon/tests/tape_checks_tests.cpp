// The loaded tape against what a feed, a job and the label winder need.
#include <gtest/gtest.h>

#include "driver/common/model.h"
#include "langmon/tape_checks.h"
#include "test_port.h"

namespace {

using lmtest::TestPort;
namespace st = status;

using MODEL_SUITE(TapeChecks) = lmtest::LmTest;

// The rows also fix which answer wins. An unread type gives 16 even where the restriction would
// give 18, and flags 1 skips the restriction test but still lets cut 2 give 17.
TEST_F(MODEL_SUITE(TapeChecks), FeedIsRefusedForTapeThatTakesNoCut) {
  // One feed request and cartridge; a and b are the results expected on model A and model B.
  struct {
    const char* what;
    INT32 flags, cut;
    BYTE typeRead, restrictions, extended, longRestrictions;
    DWORD a, b;
  } rows[] = {
      {"plain tape, cut", 0, 0, 1, 0, 0, 0, 0, 0},
      {"tape cut off", 0, 2, 1, 0, 0, 0, 17, 17},
      {"no tape cut on this cartridge", 0, 0, 1, 0x20, 0, 0, 18, 18},
      {"no tape cut, type unread", 0, 0, 0, 0x20, 0, 0, 16, 16},
      {"the test skipped", 1, 0, 1, 0x20, 0, 0, 0, 0},
      {"the test skipped, tape cut off", 1, 2, 1, 0x20, 0, 0, 17, 17},
      {"long tape: invalid block", 0, 0, 1, 0, 2, 0, 16, 0},
      {"long tape: no tape cut", 0, 0, 1, 0, 1, 0x04, 18, 0},
      {"long tape: no tape cut, type unread", 0, 0, 0, 0, 1, 0x04, 16, 0},
      {"long tape reads its own restrictions", 0, 0, 1, 0x20, 1, 0, 0, 18},
  };
  for (const auto& r : rows) {
    // A new port for each row keeps status bytes from one row out of the next.
    TestPort port;
    port.SetStatus({{st::kTapeTypeRead, r.typeRead}, {st::kRestrictions, r.restrictions}});
    // Model B never gets these two bytes, so its long-tape rows rest on the ordinary ones. In the
    // last row, restriction 0x20 gives 18 on B, while A reads the long-tape byte, finds 0 and
    // gives 0.
    if (kModelA) port.SetStatus({{st::kExtended, r.extended}, {st::kLongTapeRestrictions, r.longRestrictions}});
    EXPECT_EQ(FeedTapeCheck(port.get(), {r.flags, r.cut}), kModelA ? r.a : r.b) << r.what;
  }
}

// Only winder mode 2 refuses tape here: width 1 passes in mode 1 and width 11 in mode 0. Width 3
// is refused with kind 112 but accepted with kind 0.
TEST_F(MODEL_SUITE(TapeChecks), TheLabelWinderTakesNoNarrowTape) {
  struct {
    DWORD winderMode;
    BYTE width, kind;
    bool accepted;
  } rows[] = {
      {2, 1, 0, false},   {2, 'Q', 0, false},   {2, 11, 0, false}, {2, '[', 0, false},
      {2, 3, 112, false}, {2, 'S', 112, false}, {2, 3, 0, true},   {2, 2, 112, true},
      {2, 5, 0, true},    {1, 1, 0, true},      {0, 11, 0, true},
  };
  for (const auto& r : rows) {
    TestPort port;
    port->WinderMode = r.winderMode;
    port.SetStatus({{st::kWidthCode, r.width}, {st::kTapeKind, r.kind}});
    // The BOOL is turned into a bool to match the expected type. Width and kind are streamed as
    // int, as a BYTE would print as a character.
    EXPECT_EQ(WinderAcceptsTape(port.get()) != FALSE, r.accepted)
        << "winder " << r.winderMode << " width " << int(r.width) << " kind " << int(r.kind);
  }
}

TEST_F(MODEL_SUITE(TapeChecks), CartridgeTestsReadTheirBytes) {
  TestPort port;
  port.SetStatus({{st::kTapeKind, 0x90}, {st::kTapeTypeRead, 1}});
  EXPECT_TRUE(IsCleaningTape(port.get()));
  EXPECT_FALSE(TapeTypeUnread(port.get()));
  EXPECT_EQ(TapeTypeCheck(port.get()), 0u);
  port.SetStatus({{st::kTapeKind, 1}, {st::kTapeTypeRead, 0}});
  EXPECT_FALSE(IsCleaningTape(port.get()));
  EXPECT_TRUE(TapeTypeUnread(port.get()));
  EXPECT_EQ(TapeTypeCheck(port.get()), 16u);
  // The value 2 separates the two tests: TapeTypeUnread is true for 0 alone, while TapeTypeCheck
  // gives 16 for both 0 and 2.
  port.SetStatus({{st::kTapeTypeRead, 2}});  // anything but 1 is not read correctly
  EXPECT_FALSE(TapeTypeUnread(port.get()));
  EXPECT_EQ(TapeTypeCheck(port.get()), 16u);
  if (kModelA) {
    // With the type byte back at 1, the 16 can only come from the extended byte.
    port.SetStatus({{st::kTapeTypeRead, 1}, {st::kExtended, 2}});
    EXPECT_EQ(TapeTypeCheck(port.get()), 16u);
  }

  // The test fails only for mode 2 together with phase 32; changing either one makes it pass.
  port->WinderMode = 2;
  port->LastPhase = 32;
  EXPECT_FALSE(WinderIdleTest(port.get()));
  port->LastPhase = 0;
  EXPECT_TRUE(WinderIdleTest(port.get()));
  port->WinderMode = 1;
  port->LastPhase = 32;
  EXPECT_TRUE(WinderIdleTest(port.get()));
}

}  // namespace
