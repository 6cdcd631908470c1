// The error code the monitor reads into the status block: the state-flag rules and their order, the
// no-cartridge correction, the hidden warnings and the priority list they all lean on.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/common/model.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"
#include "test_port.h"
#include "testkit/strings.h"

namespace {

using lmtest::TestPort;
namespace st = status;

using MODEL_SUITE(StatusPriority) = lmtest::LmTest;
using MODEL_SUITE(StatusRead) = lmtest::LmTest;

// Pins the whole order, because the other rules compare codes by their place in it. Code 67 is the
// single one marked as continuing.
TEST_F(MODEL_SUITE(StatusPriority), ListsTheCodesInTheirOrderWithOnlyLabelPositionContinuing) {
  const BYTE expected[] = {80, 81, 82, 83, 1,  48, 21, 68, 33, 84, 6,  88, 89, 69,
                           94, 95, 66, 85, 86, 96, 87, 36, 64, 67, 35, 92, 32, 34};
  auto list = st::PriorityList();
  // An assert, so that a list of another length ends the test before the loop could read past the
  // expected codes.
  ASSERT_EQ(list.size(), std::size(expected));
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].code, expected[i]) << "rank " << i + 1;
    EXPECT_EQ(list[i].continues, expected[i] == 67) << "code " << int(expected[i]);
  }
  // A code outside the list has rank -1. RanksAbove has to treat that as the lowest place and not
  // as one above the first, which the last check covers with 70.
  EXPECT_EQ(st::PriorityRank(0), -1);
  // 33 stands ninth, 6 eleventh and 66 seventeenth, so an open cover outweighs a missing cartridge
  // and a tape end does not.
  EXPECT_TRUE(st::RanksAbove(33, 6));
  EXPECT_FALSE(st::RanksAbove(66, 6));
  EXPECT_TRUE(st::RanksAbove(6, 70));  // an unlisted code loses to every listed one
}

// One block and the code expected from it on each model. The phase is the argument of the call,
// and activity tells whether the printer was seen working earlier.
struct ClassifyCase {
  const char* what;
  BYTE code, flags, flags2, width;
  BYTE phase;
  bool activity;
  BYTE expectA, expectB;
};

class MODEL_SUITE(ClassifyPrinterStatusTest) : public lmtest::LmParamTest<ClassifyCase> {};

LM_TEST_P(MODEL_SUITE(ClassifyPrinterStatusTest), RewritesTheErrorCodeFromTheFlags) {
  const ClassifyCase& c = GetParam();
  TestPort port;
  port.SetStatus(
      {{st::kError, c.code}, {st::kStateFlags, c.flags}, {st::kSecondFlags, c.flags2}, {st::kWidthCode, c.width}});
  // The motor, overheating and outlet errors need a running job. Flag 0x01 gives 48 with phase 2
  // and activity seen, but leaves 69 when either is lacking.
  port->ActivitySeen = c.activity ? 1 : 0;
  // The order of the rules shows where flags overlap. 0x82 gives the cutter's 1 although 0x80
  // alone gives 33. In the second flags 0x24 gives 67, although 0x04 alone clears the code to 0 on
  // an idle printer. A code of 0 is left alone even with all flags set.
  ClassifyPrinterStatus(port.get(), c.phase);
  // The models part in two rows. Model A keeps 80 under an open-cover flag and keeps 84 with no
  // tape loaded, where model B reads 33 and 6.
  EXPECT_EQ(port->Status[st::kError], kModelA ? c.expectA : c.expectB) << c.what;
}

// Width 5 (24 mm) is loaded unless a case says otherwise.
const ClassifyCase kClassifyCases[] = {
    {"no error stays no error", 0, 0xFF, 0xFF, 0, 2, true, 0, 0},
    {"cover open", 69, 0x80, 0, 5, 0, false, 33, 33},
    {"cutter before cover", 69, 0x82, 0, 5, 0, false, 1, 1},
    {"cutter-unit code stands (model A)", 80, 0x80, 0, 5, 0, false, 80, 33},
    {"winder cover stops the rules (model A)", 84, 0x20, 0, 0, 0, false, 84, 6},
    {"cover open before the winder cover", 84, 0x80, 0, 5, 0, false, 33, 33},
    {"no tape before the power flags", 69, 0x28, 0, 0, 0, false, 6, 6},
    {"switched off", 69, 0x30, 0, 5, 0, false, 35, 35},
    {"stopped at the printer", 69, 0x18, 0, 5, 0, false, 32, 32},
    {"voltage low", 69, 0x08, 0, 5, 0, false, 34, 34},
    {"motor while running", 69, 0x01, 0, 5, 2, true, 48, 48},
    {"motor while idle stays", 69, 0x01, 0, 5, 0, true, 69, 69},
    {"motor before any activity stays", 69, 0x01, 0, 5, 2, false, 69, 69},
    {"overheated while running", 69, 0x04, 0, 5, 2, true, 21, 21},
    {"tape end", 69, 0, 0x40, 5, 0, false, 66, 66},
    {"tape at the outlet while running", 69, 0, 0x04, 5, 2, true, 36, 36},
    {"label position not found", 69, 0, 0x20, 5, 0, false, 67, 67},
    {"label position before the idle outlet", 69, 0, 0x24, 5, 0, false, 67, 67},
    {"tape at the outlet while idle is no error", 69, 0, 0x04, 5, 0, false, 0, 0},
    {"no flag keeps the code", 66, 0, 0, 5, 0, false, 66, 66},
};
LM_INSTANTIATE(Rules, MODEL_SUITE(ClassifyPrinterStatusTest), ::testing::ValuesIn(kClassifyCases));

// What the printer sends, and the error and width expected after the correction. The width is
// checked as well because some rows change the code but keep the width.
struct MissingTapeCase {
  const char* what;
  BYTE code, width, typeRead, preCut;
  BYTE expectCodeA, expectWidthA, expectCodeB, expectWidthB;
};

class MODEL_SUITE(MissingTapeTest) : public lmtest::LmParamTest<MissingTapeCase> {};

// Goes through a full read, unlike the classification test, so the block passes through the
// correction on its way into Status.
LM_TEST_P(MODEL_SUITE(MissingTapeTest), ReadsAsNoCartridgeUnlessAWeightierErrorStands) {
  const MissingTapeCase& c = GetParam();
  TestPort port;
  port.SetPrinterBlock(
      {{st::kError, c.code}, {st::kWidthCode, c.width}, {st::kTapeTypeRead, c.typeRead}, {st::kPreCutFlags, c.preCut}});
  // Stops here if the read fails, since a cleared block would make the comparisons below
  // meaningless.
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->Status[st::kError], kModelA ? c.expectCodeA : c.expectCodeB) << c.what;
  EXPECT_EQ(port->Status[st::kWidthCode], kModelA ? c.expectWidthA : c.expectWidthB) << c.what;
  // The copy as read is kept apart.
  EXPECT_EQ(port->StatusRaw[st::kError], c.code);
  EXPECT_EQ(port->StatusRaw[st::kWidthCode], c.width);
}

// On model A an error stands when it outranks 6: with width 0, error 33 stays and 66 becomes 6.
// Width 0xFF with its type read also leaves 66 in place; with the type unread the code becomes 6
// but the width remains 0xFF. On model B each row without a usable tape ends as code 6 and width
// 0, whatever the printer reported. Width 6 with the pre-cut flag 0x80 counts as no usable tape on
// both models.
const MissingTapeCase kMissingTapeCases[] = {
    {"no tape, no error", 0, 0, 1, 0, 6, 0, 6, 0},
    {"cover open outranks no tape", 33, 0, 1, 0, 33, 0, 6, 0},
    {"cutter outranks no tape", 1, 0, 1, 0, 1, 0, 6, 0},
    {"tape end ranks below no tape", 66, 0, 1, 0, 6, 0, 6, 0},
    {"unknown cartridge without error", 0, 0xFF, 1, 0, 6, 0, 6, 0},
    {"unknown cartridge with an error stays", 66, 0xFF, 1, 0, 66, 0xFF, 6, 0},
    {"no tape, type unread", 0, 0, 0, 0, 6, 0, 6, 0},
    {"unknown cartridge, type unread keeps the width", 0, 0xFF, 0, 0, 6, 0xFF, 6, 0},
    {"unread type, tape end", 66, 0xFF, 0, 0, 6, 0xFF, 6, 0},
    {"unread type, cover open", 33, 0xFF, 0, 0, 33, 0xFF, 6, 0},
    {"already no cartridge", 6, 0, 1, 0, 6, 0, 6, 0},
    {"24 mm tape is usable", 0, 5, 1, 0, 0, 5, 0, 5},
    {"24 mm tape with its type unread is usable", 0, 5, 0, 0, 0, 5, 0, 5},
    {"pre-cut labels on 36 mm give no media", 0, 6, 1, 0x80, 6, 0, 6, 0},
    {"a width code no tape has", 0, 9, 1, 0, 6, 0, 6, 0},
    {"letter code (model A only)", 0, 'U', 1, 0, 0, 'U', 6, 0},
};
LM_INSTANTIATE(Blocks, MODEL_SUITE(MissingTapeTest), ::testing::ValuesIn(kMissingTapeCases));

TEST_F(MODEL_SUITE(StatusRead), KeepsTheLoadedMediaCounterAndActivity) {
  TestPort port;
  // Differs from the 263 that a width code of 5 gives, so the change shows that the read looked
  // the media up.
  port->LoadedMedia = 261;
  port.SetPrinterBlock({{st::kPhase, 2}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}, {12, 0x01}, {13, 0x02}});
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->LoadedMedia, 263);
  // Byte 12 is the high half of the counter and byte 13 the low half: 0x01 and 0x02 make 0x0102,
  // or 258.
  EXPECT_EQ(port->PrinterCounter, 0x0102);
  EXPECT_EQ(port->ActivitySeen, 1u);
  // The read makes exactly one request to the port, and the size of its answer depends on the
  // model.
  EXPECT_EQ(port.lower().controls, std::vector<DWORD>{IOCTL_USBPRINT_VENDOR_GET_COMMAND});
  EXPECT_EQ(port.lower().lastIn, (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_EQ(port.lower().lastOutSize, kModelA ? 78u : 24u);

  // No tape keeps what was loaded last; a tape the table lacks clears it.
  port.SetPrinterBlock({{st::kWidthCode, 0}, {st::kTapeTypeRead, 1}});
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->LoadedMedia, 263);
  port.SetPrinterBlock({{st::kWidthCode, 9}, {st::kTapeTypeRead, 1}});
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->LoadedMedia, -1);
}

// The message depends on the kind of port: USB and network ports share one id, which differs
// between the models, while Bluetooth ports give 1318 on both.
TEST_F(MODEL_SUITE(StatusRead), AFailedReadLeavesAClearedBlockAndThePortsMessage) {
  struct {
    const char16_t* port;
    DWORD idA, idB;
  } cases[] = {{u"USB001", 1306, 1307}, {u"TCP_10.0.0.5", 1306, 1307}, {u"BT1", 1318, 1318}, {u"BLE1", 1318, 1318}};
  for (const auto& c : cases) {
    TestPort port(c.port);
    // Fills in an error and a width beforehand, so the zeros checked below prove that the failed
    // read cleared them.
    port.SetStatus({{st::kError, 33}, {st::kWidthCode, 5}});
    port.lower().failStatus = true;
    EXPECT_FALSE(ReadPrinterStatus(port.get()));
    EXPECT_EQ(port->ErrorMessageId, kModelA ? c.idA : c.idB) << testkit::u8(c.port);
    EXPECT_EQ(port->Status[st::kError], 0);
    EXPECT_EQ(port->Status[st::kWidthCode], 0);
  }
  TestPort none;
  // A lower monitor without this entry must count as a failed read, not be called through a null
  // pointer.
  none->LowerMonitor.pfnGetPrinterDataFromPort = nullptr;
  EXPECT_FALSE(ReadPrinterStatus(none.get()));
  EXPECT_EQ(none->ErrorMessageId, kModelA ? 1306u : 1307u);
}

#ifdef ORBELL_MODEL_A
// The mask's bits stand for one warning each: 2 for code 85, 4 for 86 and 8 for 96. A hidden
// warning reads as 0, whether it was the current or the latched error.
struct SuppressCase {
  const char* what;
  BYTE code, latched, lastPhase;
  DWORD mask;
  BYTE expectCode, expectLatched;
  // True where StatusShown must equal the corrected block, false where it keeps the code as it was
  // read.
  bool shownIsCorrected;
};

class MODEL_SUITE(SuppressionTest) : public lmtest::LmParamTest<SuppressCase> {};

LM_TEST_P(MODEL_SUITE(SuppressionTest), HidesTheFirstListedWarningWhereTheMaskSaysSo) {
  const SuppressCase& c = GetParam();
  TestPort port;
  // The mask and the phase have to be in place before the read, which uses both and may change the
  // mask itself.
  port->SuppressMask = c.mask;
  port->LastPhase = c.lastPhase;
  port.SetPrinterBlock(
      {{st::kError, c.code}, {st::kLatchedError, c.latched}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->Status[st::kError], c.expectCode) << c.what;
  EXPECT_EQ(port->Status[st::kLatchedError], c.expectLatched) << c.what;
  EXPECT_EQ(port->StatusShown[st::kError], c.shownIsCorrected ? c.expectCode : c.code) << c.what;
  EXPECT_EQ(port->StatusRaw[st::kError], c.code) << c.what;
  // The whole block is compared because the code alone cannot tell in the latched row, where it is
  // 0 both before and after.
  if (c.shownIsCorrected) {
    EXPECT_EQ(std::memcmp(port->StatusShown, port->Status, st::kBlockSize), 0) << c.what;
  }
}

// The last row shows that the search ends at the first warning found. Code 85 matches first and
// its bit is not set, so nothing is hidden, and the latched 86 stays although bit 4 is set. In the
// jam row with mask 12, the bits are cleared before they are used, so a warning from a running job
// is still shown.
const SuppressCase kSuppressCases[] = {
    {"low temperature hidden", 85, 0, 0, 2, 0, 0, true},
    {"low temperature shown without the mask", 85, 0, 0, 0, 85, 0, false},
    {"latched low temperature hidden", 0, 85, 0, 2, 0, 0, true},
    {"label jam outside a run sets its bit", 86, 0, 0, 0, 0, 0, true},
    {"label jam during a run clears its bit", 86, 0, 2, 12, 86, 0, false},
    {"label cut at the winder stop clears its bit", 96, 0, 32, 8, 96, 0, false},
    {"the first row that matches decides", 85, 86, 0, 4, 85, 86, false},
};
LM_INSTANTIATE(Rows, MODEL_SUITE(SuppressionTest), ::testing::ValuesIn(kSuppressCases));

// Reads the same block twice with a different last phase. With phase 0 the read sets bits 4 and 8
// together, although just 96 is reported; with phase 2 it clears both. Bit 2 is not part of this
// and keeps the value set at the start.
TEST_F(MODEL_SUITE(StatusRead), TheLabelWarningBitsFollowThePhaseOfTheLastRun) {
  TestPort port;
  port->SuppressMask = 2;
  port.SetPrinterBlock({{st::kError, 96}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->SuppressMask, 2u | 4u | 8u);
  port->LastPhase = 2;
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->SuppressMask, 2u);
}
#endif

}  // namespace
