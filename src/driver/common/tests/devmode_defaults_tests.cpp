// Fresh defaults of each model, read at the documented offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "model_suite.h"
#include "driver/common/devmode.h"
#include "test_devmode.h"

namespace {

using drvtest::FieldAt;
constexpr bool A = kModelA;

struct FieldValue {
  const char* field;
  size_t offset;
  size_t width;
  int32_t modelA;
  int32_t modelB;
};

// What a printer with no stored DEVMODE gets, printer data aside.
constexpr FieldValue kDefaults[] = {
    {"dmSpecVersion", 64, 2, 0x401, 0x401},
    {"dmDriverVersion", 66, 2, 0x535, 0x535},
    {"dmSize", 68, 2, 220, 220},
    {"dmDriverExtra", 70, 2, 2472, 2456},
    {"dmFields", 72, 4, 0x107, 0x107},
    {"dmOrientation (landscape)", 76, 2, 2, 2},
    {"dmPaperSize (18 mm)", 78, 2, 262, 262},
    {"dmPaperLength", 80, 2, 10600, 10600},
    {"dmPaperWidth", 82, 2, 180, 180},
    {"dmScale", 84, 2, 100, 100},
    {"dmCopies", 86, 2, 1, 1},
    {"dmDefaultSource", 88, 2, 0, 0},
    {"dmPrintQuality", 90, 2, 300, 360},
    {"dmColor (monochrome)", 92, 2, 1, 1},
    {"dmDuplex (simplex)", 94, 2, 1, 1},
    {"dmYResolution", 96, 2, 300, 360},
    {"dmTTOption (bitmap)", 98, 2, 1, 1},
    {"dmCollate", 100, 2, 0, 0},
    {"dmFormName[0] (no string table here)", 102, 2, 0, 0},
    {"dmLogPixels", 166, 2, 0, 0},
    {"dmNup (one up)", 180, 4, 2, 2},
    {"dmMediaType", 196, 4, 0, 0},
    {"appMarker", 252, 4, 0, 0},
    {"appLabelLength", 260, 4, 0, 0},
    {"appFlags", 272, 4, 0, 0},
    {"cutValue", 376, 4, 0, 0},
    {"appOffset", 380, 4, 0, 0},
    {"customLength[0] (4 mm)", 2436, 4, 10600, 10600},
    {"customLength[7]", 2436 + 7 * 4, 4, 10600, 10600},
    {"customLength[8]", 2436 + 8 * 4, 4, 10600, 0},
    {"customLength[10]", 2436 + 10 * 4, 4, 10600, 0},
    {"customLength[11] (die-cut 92)", 2436 + 11 * 4, 4, 92, 0},
    {"customLength[14] (die-cut 110)", 2436 + 14 * 4, 4, 110, 0},
    {"customLength[15]", 2436 + 15 * 4, 4, 0, 0},
    {"customLength[31]", 2436 + 31 * 4, 4, 0, 0},
    {"mirrorIndex", 2564, 4, 0, 0},
    {"autoCutAtEnd", 2568, 4, 1, 1},
    {"resolutionIndex", 2572, 4, 0, 0},
    {"threshold", 2576, 4, 128, 128},
    {"density", 2580, 4, 0, 0},
    {"ditherId (coarse)", 2584, 4, 205, 205},
    {"caSize", 2588, 2, 24, 24},
    {"caFlags", 2590, 2, 0, 0},
    {"caIlluminantIndex", 2592, 2, 0, 0},
    {"caRedGamma", 2594, 2, 10000, 10000},
    {"caGreenGamma", 2596, 2, 10000, 10000},
    {"caBlueGamma", 2598, 2, 10000, 10000},
    {"caReferenceBlack", 2600, 2, 0, 0},
    {"caReferenceWhite", 2602, 2, 10000, 10000},
    {"caContrast", 2604, 2, 0, 0},
    {"caRedGreenTint", 2610, 2, 0, 0},
    {"tapeCutIndex", 2612, 4, 0, 0},
    {"halfCutIndex", 2616, 4, 0, 0},
    {"confirmTapeWidth", 2620, 4, 1, 1},
    {"perUserValue", 2624, 4, 1, 1},
    {"showPreview", 2628, 4, 0, 0},
    {"installTime.wYear", 2632, 2, 0, 0},
    {"usageLogFlag (no printer)", 2648, 4, -1, -1},
    {"confirmSettings", 2652, 4, 1, 1},
    {"speedId (high)", 2656, 4, 1114, 1114},
    {"cutLabelShiftWidth", 2660, 2, 0, 0},
    {"cutLabelShiftLength", 2662, 2, 0, 0},
    {"halfCutContinuousIndex", 2664, 4, 0, 0},
    {"catchPrint / model B priorityFlags", 2668, A ? 4u : 1u, 0, 0},
    {"catchPrintActive / model B signature", 2672, 4, 0, 0x28116119},
    {"detectHalfCutError (model A)", 2676, 4, 0, 0},
    {"priorityFlags (model A)", 2680, 1, 0, 0},
    {"reverseForWinder (model A)", 2684, 4, 1, 0},
    {"signature (model A)", 2688, 4, 0x28116119, 0},
};

TEST(MODEL_SUITE(DevModeDefaults), EveryFieldHasItsModelsDefault) {
  auto b = drvtest::Defaults(u"VT-M3100 Printer");
  for (const FieldValue& f : kDefaults) {
    if (f.offset + f.width > sizeof(PRIVATE_DEVMODE)) continue;  // model B's record ends earlier
    EXPECT_EQ(FieldAt(&b->dm, f.offset, f.width), A ? f.modelA : f.modelB) << f.field;
  }
  EXPECT_EQ(std::memcmp(&b->dm.identityText, "HALVERN ORBELL SERIES DRIVER\0\0\0\0", 32), 0);
  EXPECT_EQ(std::u16string_view(b->dm.dmPublic.dmDeviceName), u"VT-M3100 Printer");
  EXPECT_EQ(FieldAt(b->privateValue, 0, 4), 0);
  EXPECT_TRUE(IsValidDevMode(&b->dm.dmPublic, u"VT-M3100 Printer"));
}

TEST(MODEL_SUITE(DevModeDefaults), DeviceNameIsTheNameUpToItsCommaInThirtyOneCharacters) {
  struct Case {
    const char16_t* printerName;
    const char16_t* deviceName;
  } cases[] = {
      {u"Label,LocalsplOnly", u"Label"},
      {u"\\\\server\\Label", u"\\\\server\\Label"},
      {u"A printer name of forty characters long!", u"A printer name of forty charact"},
      {nullptr, u""},
  };
  for (const Case& c : cases) {
    auto b = drvtest::Defaults(c.printerName);
    EXPECT_EQ(std::u16string_view(b->dm.dmPublic.dmDeviceName), c.deviceName);
    EXPECT_EQ(b->dm.dmPublic.dmDeviceName[31], 0);
  }
}

TEST(MODEL_SUITE(DevModeDefaults), PartialInitsKeepALabelApplicationsLengths) {
  auto b = drvtest::Defaults();
  b->dm.appMarker = kAppMarker;
  b->dm.customLength[0] = 777;
  b->dm.dmPublic.dmPaperLength = 777;
  b->dm.priorityFlags = 0x07;
  InitPaperDefaults(b.get());
  EXPECT_EQ(b->dm.customLength[0], 777);
  EXPECT_EQ(b->dm.dmPublic.dmPaperLength, 777);
  EXPECT_EQ(b->dm.priorityFlags, 0x03);  // the paper page's bit only
  InitGraphicsDefaults(b.get());
  EXPECT_EQ(b->dm.priorityFlags, 0x01);
  InitOptionDefaults(b.get());
  EXPECT_EQ(b->dm.priorityFlags, 0x00);
  b->dm.appMarker = 0;
  InitPaperDefaults(b.get());
  EXPECT_EQ(b->dm.customLength[0], 10600);
}

TEST(MODEL_SUITE(DevModeDefaults), PublicPartFollowsThePrivatePart) {
  auto b = drvtest::Defaults();
  b->dm.dmPublic.dmPaperSize = 263;  // 24 mm
  b->dm.customLength[5] = 0;          // no custom length: the row's
  b->dm.dmPublic.dmCopies = 3;
  b->dm.resolutionIndex = -1;         // no row: -1 rather than a read before the table
  InitPublicDevMode(b.get(), u"x");
  EXPECT_EQ(b->dm.dmPublic.dmPaperLength, 4200);
  EXPECT_EQ(b->dm.dmPublic.dmPaperWidth, 240);
  EXPECT_EQ(b->dm.dmPublic.dmCopies, 3);
  EXPECT_EQ(b->dm.dmPublic.dmPrintQuality, -1);
  EXPECT_EQ(b->dm.dmPublic.dmYResolution, -1);
  b->dm.resolutionIndex = 1;
  InitPublicDevMode(b.get(), u"x");
  EXPECT_EQ(b->dm.dmPublic.dmPrintQuality, -1);
  b->dm.dmPublic.dmPaperSize = 9;  // not a tape of this model
  InitPublicDevMode(b.get(), u"x");
  EXPECT_EQ(b->dm.dmPublic.dmPaperLength, 0);
  EXPECT_EQ(b->dm.dmPublic.dmPaperWidth, 0);
}

}  // namespace
