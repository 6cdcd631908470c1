// Merging a caller's DEVMODE into the printer's: field by field, each within its range.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model_suite.h"
#include "driver/common/devmode.h"
#include "test_devmode.h"

namespace {

using drvtest::FieldAt;
using drvtest::SetFieldAt;
constexpr bool A = kModelA;
constexpr int32_t kKept = INT32_MIN;  // "the merged buffer keeps its default"

struct MergeCase {
  const char* what;
  size_t offset;
  size_t width;
  int32_t callerValue;
  int32_t mergedA, mergedB;            // kKept: unchanged from the defaults
  int32_t callerAfterA, callerAfterB;  // kKept: as the caller set it
  std::function<void(DEVMODE_BUFFER&)> setup = nullptr;  // more changes to the caller's copy
};

constexpr size_t kPaperLength = 80;
constexpr size_t kCustom = 2436;

void Marked(DEVMODE_BUFFER& b) { b.dm.appMarker = kAppMarker; }
void DieCutPaper(DEVMODE_BUFFER& b) { b.dm.dmPublic.dmPaperSize = A ? 1560 : 262; }
void NoLengthField(DEVMODE_BUFFER& b) { b.dm.dmPublic.dmFields &= ~DM_PAPERLENGTH; }

TEST(MODEL_SUITE(MergeDevMode), TakesEachFieldWithinItsRange) {
  const MergeCase cases[] = {
      {"dmOrientation portrait", 76, 2, 1, 1, 1, kKept, kKept},
      {"dmOrientation 3", 76, 2, 3, kKept, kKept, kKept, kKept},
      {"dmPaperSize 24 mm", 78, 2, 263, 263, 263, kKept, kKept},
      {"dmPaperSize unknown", 78, 2, 999, kKept, kKept, kKept, kKept},
      {"dmPaperLength 5000", kPaperLength, 2, 5000, 5000, 5000, kKept, kKept},
      {"customLength of the tape follows", kCustom + 4 * sizeof(INT32), 4, 10600, 5000, 5000, kKept, kKept,
       [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmPaperLength = 5000; }},
      {"dmPaperLength 50 is raised (A)", kPaperLength, 2, 50, 100, kKept, 100, 50},
      {"customLength of the raised length", kCustom + 4 * sizeof(INT32), 4, 10600, 100, kKept, kKept, kKept,
       [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmPaperLength = 50; }},
      {"dmPaperLength 30001", kPaperLength, 2, 30001, kKept, kKept, kKept, kKept},
      {"dmPaperLength 30000", kPaperLength, 2, 30000, 30000, 30000, kKept, kKept},
      {"dmPaperLength without DM_PAPERLENGTH", kPaperLength, 2, 50, kKept, kKept, kKept, kKept, NoLengthField},
      {"die-cut label keeps its own length", kPaperLength, 2, 50, 92, kKept, 50, 50, DieCutPaper},
      {"dmCopies 5", 86, 2, 5, 5, 5, kKept, kKept},
      {"dmCopies 0", 86, 2, 0, kKept, kKept, kKept, kKept},
      {"dmCopies 1000", 86, 2, 1000, kKept, kKept, kKept, kKept},
      {"dmCopies without DM_COPIES (graphics driver)", 86, 2, 7, 7, 7, kKept, kKept,
       [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmFields &= ~DM_COPIES; }},
      {"customLength[0] 50", kCustom, 4, 50, kKept, kKept, kKept, kKept},
      {"customLength[0] 4000", kCustom, 4, 4000, 4000, 4000, kKept, kKept},
      {"customLength of a die-cut row", kCustom + 11 * sizeof(INT32), 4, 7, A ? 7 : kKept, kKept, kKept, kKept},
      {"customLength past the rows", kCustom + 20 * sizeof(INT32), 4, 5000, kKept, kKept, kKept, kKept},
      {"mirrorIndex 1", 2564, 4, 1, 1, 1, kKept, kKept},
      {"mirrorIndex 2", 2564, 4, 2, kKept, kKept, kKept, kKept},
      {"threshold 255", 2576, 4, 255, 255, 255, kKept, kKept},
      {"threshold 256", 2576, 4, 256, kKept, kKept, kKept, kKept},
      {"density -3", 2580, 4, -3, -3, -3, kKept, kKept},
      {"density 4", 2580, 4, 4, kKept, kKept, kKept, kKept},
      {"ditherId 208", 2584, 4, 208, 208, 208, kKept, kKept},
      {"ditherId 209", 2584, 4, 209, kKept, kKept, kKept, kKept},
      {"tapeCutIndex 2", 2612, 4, 2, 2, 2, kKept, kKept},
      {"tapeCutIndex 3", 2612, 4, 3, kKept, kKept, kKept, kKept},
      {"halfCutIndex 1", 2616, 4, 1, 1, 1, kKept, kKept},
      {"halfCutIndex -1", 2616, 4, -1, kKept, kKept, kKept, kKept},
      {"halfCutContinuousIndex 1", 2664, 4, 1, 1, 1, kKept, kKept},
      {"halfCutContinuousIndex 2", 2664, 4, 2, kKept, kKept, kKept, kKept},
      {"perUserValue as it is", 2624, 4, -77, -77, -77, kKept, kKept},
      {"confirmTapeWidth as it is", 2620, 4, 5, 5, 5, kKept, kKept},
      {"showPreview 1", 2628, 4, 1, 1, 1, kKept, kKept},
      {"showPreview 2", 2628, 4, 2, kKept, kKept, kKept, kKept},
      {"autoCutAtEnd 0", 2568, 4, 0, 0, 0, kKept, kKept},
      {"autoCutAtEnd 2", 2568, 4, 2, kKept, kKept, kKept, kKept},
      {"confirmSettings 0", 2652, 4, 0, 0, 0, kKept, kKept},
      {"speedId 1155 (medium)", 2656, 4, 1155, 1155, kKept, kKept, kKept},
      {"speedId 1113 (low)", 2656, 4, 1113, 1113, 1113, kKept, kKept},
      {"speedId 1000", 2656, 4, 1000, kKept, kKept, kKept, kKept},
      {"cutLabelShiftWidth -5", 2660, 2, -5, -5, -5, kKept, kKept},
      {"cutLabelShiftWidth 6", 2660, 2, 6, kKept, kKept, kKept, kKept},
      {"cutLabelShiftLength 5", 2662, 2, 5, 5, 5, kKept, kKept},
      {"cutLabelShiftLength -6", 2662, 2, -6, kKept, kKept, kKept, kKept},
      {"priorityFlags as they are", A ? 2680u : 2668u, 1, 0x85, 0x85, 0x85, kKept, kKept},
      {"resolutionIndex is never taken", 2572, 4, 0, kKept, kKept, kKept, kKept,
       [](DEVMODE_BUFFER& b) { b.dm.resolutionIndex = 5; }},
      {"colorAdjustment is never taken", 2594, 2, 20000, kKept, kKept, kKept, kKept},
      {"identityText is not merged", 220, 4, 0x41414141, kKept, kKept, kKept, kKept},
      {"usageLogFlag without InstallTime", 2648, 4, 1, kKept, kKept, kKept, kKept},
      // Application fields come with the marker only.
      {"appFlags unmarked", 272, 4, 2, kKept, kKept, kKept, kKept},
      {"appFlags marked", 272, 4, 2, 2, 2, kKept, kKept, Marked},
      {"cutValue marked", 376, 4, 2, 2, 2, kKept, kKept, Marked},
      {"appBlock marked", 388 + 2047, 1, 0x5A, 0x5A, 0x5A, kKept, kKept, Marked},
      {"appLabelLength 50 is raised", 260, 4, 50, 100, 100, kKept, kKept, Marked},
      {"appLabelLength 40000 is held", 260, 4, 40000, 30000, 30000, kKept, kKept, Marked},
      {"appLabelLength 12000", 260, 4, 12000, 12000, 12000, kKept, kKept, Marked},
      {"appOffset -5", 380, 4, -5, 0, 0, kKept, kKept, Marked},
      {"appOffset 2^30", 380, 4, 1 << 30, 30000, 30000, kKept, kKept, Marked},
      {"appOffset 50", 380, 4, 50, 50, 50, kKept, kKept, Marked},
      // A marked caller's length applies to every tape that is not a die-cut label.
      {"marked length reaches 4 mm", kCustom, 4, 10600, 6000, 6000, kKept, kKept,
       [](DEVMODE_BUFFER& b) {
         Marked(b);
         b.dm.dmPublic.dmPaperLength = 6000;
       }},
      {"marked length spares die-cut rows", kCustom + (A ? 11 : 0) * sizeof(INT32), 4, A ? 92 : 10600, A ? kKept : 6000,
       6000, kKept, kKept,
       [](DEVMODE_BUFFER& b) {
         Marked(b);
         b.dm.dmPublic.dmPaperLength = 6000;
       }},
  };
  constexpr size_t kRecord = sizeof(PRIVATE_DEVMODE);
  for (const MergeCase& c : cases) {
    if (c.offset + c.width > kRecord) continue;
    auto merged = drvtest::Defaults();
    auto caller = drvtest::Defaults();
    auto before = drvtest::Defaults();
    SetFieldAt(&caller->dm, c.offset, c.width, c.callerValue);
    if (c.setup) c.setup(*caller);
    int32_t callerSet = FieldAt(&caller->dm, c.offset, c.width);
    DWORD check = CheckDevModeHeader(&caller->dm.dmPublic, u"Label Printer") & DevModeFaultMask();
    ASSERT_EQ(check, 0u) << c.what;
    MergeDevMode(merged.get(), &caller->dm.dmPublic, nullptr, u"Label Printer", check);
    int32_t wantMerged = A ? c.mergedA : c.mergedB;
    int32_t wantCaller = A ? c.callerAfterA : c.callerAfterB;
    EXPECT_EQ(FieldAt(&merged->dm, c.offset, c.width),
              wantMerged == kKept ? FieldAt(&before->dm, c.offset, c.width) : wantMerged)
        << c.what;
    EXPECT_EQ(FieldAt(&caller->dm, c.offset, c.width), wantCaller == kKept ? callerSet : wantCaller) << c.what;
  }
}

TEST(MODEL_SUITE(MergeDevMode), ModelOnlySettings) {
  if constexpr (A) {
    const MergeCase cases[] = {
        {"catchPrint 1", 2668, 4, 1, 1, 0, kKept, kKept},
        {"catchPrint 2", 2668, 4, 2, kKept, 0, kKept, kKept},
        {"catchPrintActive 1", 2672, 4, 1, 1, 0, kKept, kKept},
        {"detectHalfCutError 1", 2676, 4, 1, 1, 0, kKept, kKept},
        {"detectHalfCutError -1", 2676, 4, -1, kKept, 0, kKept, kKept},
        {"reverseForWinder 0", 2684, 4, 0, 0, 0, kKept, kKept},
        {"reverseForWinder 2", 2684, 4, 2, kKept, 0, kKept, kKept},
    };
    for (const MergeCase& c : cases) {
      auto merged = drvtest::Defaults();
      auto caller = drvtest::Defaults();
      auto before = drvtest::Defaults();
      SetFieldAt(&caller->dm, c.offset, c.width, c.callerValue);
      MergeDevMode(merged.get(), &caller->dm.dmPublic, nullptr, u"Label Printer", 0);
      EXPECT_EQ(FieldAt(&merged->dm, c.offset, c.width),
                c.mergedA == kKept ? FieldAt(&before->dm, c.offset, c.width) : c.mergedA)
          << c.what;
    }
  }
}

TEST(MODEL_SUITE(MergeDevMode), ForeignCallersChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(DEVMODE_BUFFER&)> change;
  } cases[] = {
      {"wrong signature", [](DEVMODE_BUFFER& b) { b.dm.signature = 0; }},
      {"other model's size", [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmDriverExtra = A ? 2456 : 2472; }},
  };
  for (const auto& c : cases) {
    auto merged = drvtest::Defaults();
    auto caller = drvtest::Defaults();
    caller->dm.threshold = 1;
    caller->dm.dmPublic.dmPaperLength = 50;
    c.change(*caller);
    DWORD check = CheckDevModeHeader(&caller->dm.dmPublic, nullptr);
    EXPECT_NE(check, 0u) << c.what;
    MergeDevMode(merged.get(), &caller->dm.dmPublic, nullptr, nullptr, check);
    EXPECT_EQ(drvtest::BytesOf(*merged), drvtest::BytesOf(*drvtest::Defaults())) << c.what;
    EXPECT_EQ(caller->dm.dmPublic.dmPaperLength, 50) << c.what;
  }
  // A check result of 0 for a record whose sizes are not the driver's is not trusted either.
  auto merged = drvtest::Defaults();
  auto caller = drvtest::Defaults();
  caller->dm.threshold = 1;
  caller->dm.dmPublic.dmSize = 156;
  MergeDevMode(merged.get(), &caller->dm.dmPublic, nullptr, nullptr, 0);
  EXPECT_EQ(merged->dm.threshold, 128);
}

TEST(MODEL_SUITE(MergeDevMode), ReadAndMergeWithoutPrinterStartsFromDefaults) {
  auto caller = drvtest::Defaults();
  caller->dm.density = 2;
  DEVMODE_BUFFER out{};
  ASSERT_TRUE(ReadAndMergeDevMode(&out, &caller->dm.dmPublic, nullptr, u"Label Printer"));
  EXPECT_EQ(out.dm.density, 2);
  EXPECT_EQ(out.dm.signature, kDevModeSignature);
  EXPECT_TRUE(ReadAndMergeDevMode(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
