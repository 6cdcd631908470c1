// The model tables' lookups, with the values of each model's tables.
#include <gtest/gtest.h>

#include <functional>

#include "model_suite.h"
#include "driver/common/model_tables.h"
#include "driver/common/private_devmode.h"
#include "test_devmode.h"

namespace {

constexpr bool A = kModelA;

struct LookupCase {
  const char* what;
  std::function<int()> lookup;
  int modelA;
  int modelB;
};

TEST(MODEL_SUITE(ModelTables), LookupsAnswerEachModelsRows) {
  PRIVATE_DEVMODE dm{};
  dm.customLength[5] = 5000;   // the 24 mm tape
  dm.customLength[11] = 5000;  // model A: the first die-cut label
  const LookupCase cases[] = {
      {"tape rows", [] { return GetTapeRowCount(); }, 15, 8},
      {"FindTapeRow(262)", [] { return FindTapeRow(262); }, 4, 4},
      {"FindTapeRow(1560)", [] { return FindTapeRow(1560); }, 11, -1},
      {"FindTapeRow(0)", [] { return FindTapeRow(0); }, -1, -1},
      {"FindTapeRow(-1)", [] { return FindTapeRow(-1); }, -1, -1},
      {"FindTapeRow(309)", [] { return FindTapeRow(309); }, 7, -1},
      {"second form (277)", [] { return FindTapeRowOfCode(277); }, 9, 7},
      {"second form (-1)", [] { return FindTapeRowOfCode(-1); }, -1, -1},
      {"paper code of 0", [] { return GetPaperCode(0); }, 274, 274},
      {"paper code of last", [] { return GetPaperCode(A ? 14 : 7); }, 1661, 277},
      {"paper code of end", [] { return GetPaperCode(A ? 15 : 8); }, -1, -1},
      {"paper code of -1", [] { return GetPaperCode(-1); }, -1, -1},
      {"24 mm width", [&] { return GetTapeSize(&dm, 5).cx; }, 240, 240},
      {"24 mm with customLength 5000", [&] { return GetTapeSize(&dm, 5).cy; }, 5000, 5000},
      {"24 mm without customLength", [] { return GetTapeSize(nullptr, 5).cy; }, 4200, 4200},
      {"18 mm, customLength 0", [&] { return GetTapeSize(&dm, 4).cy; }, 4200, 4200},
      {"die-cut keeps its length", [&] { return GetTapeSize(&dm, A ? 11 : 0).cy; }, 92, 4200},
      {"tape size of end row", [&] { return GetTapeSize(&dm, GetTapeRowCount()).cx; }, 0, 0},
      {"tape size of -1", [&] { return GetTapeSize(&dm, -1).cy; }, 0, 0},
      {"row 11 die-cut", [] { return IsDieCutRow(11); }, 1, 0},
      {"row 10 die-cut", [] { return IsDieCutRow(10); }, 0, 0},
      {"row -1 die-cut", [] { return IsDieCutRow(-1); }, 0, 0},
      {"flag 0x10 anywhere", [] {
         int n = 0;
         for (int i = 0; i < GetTapeRowCount(); ++i) n += HasFixedLengthFlag(i);
         return n;
       }, 0, 0},
      {"code 320 rows", [] {
         int n = 0;
         for (int i = 0; i < GetTapeRowCount(); ++i) n += IsCode320Row(i);
         return n;
       }, 0, 0},
      {"36 mm cable margin 1", [] { return FindTapeRow(276) < 0 ? 0 : kTapeTable[FindTapeRow(276)].margin1; }, 240, 0},
      {"24 mm margin 3", [] { return kTapeTable[FindTapeRow(263)].margin3; }, 19, 30},
      {"resolution rows", [] { return GetResolutionCount(); }, 1, 1},
      {"dpi of 0", [] { return GetDpi(0); }, 300, 360},
      {"dpi of 1", [] { return GetDpi(1); }, -1, -1},
      {"dpi of -1", [] { return GetDpi(-1); }, -1, -1},
      {"diagonal of 0", [] { return GetDiagonalResolution(0); }, 424, 509},
      {"diagonal of -1", [] { return GetDiagonalResolution(-1); }, -1, -1},
      {"paper sources", [] { return GetPaperSourceCount(); }, 0, 0},
      {"paper source value", [] { return GetPaperSourceValue(0); }, -1, -1},
      {"paper source of value 0", [] { return FindPaperSource(0); }, -1, -1},
      {"media types", [] { return GetMediaTypeCount(); }, 0, 0},
      {"media type value", [] { return GetMediaTypeValue(0); }, -1, -1},
      {"tape-cut rows", [] { return GetOptionRowCount(kTapeCutTable); }, 3, 3},
      {"tape-cut value of 2", [] { return GetOptionRowValue(kTapeCutTable, 2, -9); }, 2, 2},
      {"tape-cut value of 3", [] { return GetOptionRowValue(kTapeCutTable, 3, -9); }, -9, -9},
      {"tape-cut value of -1", [] { return GetOptionRowValue(kTapeCutTable, -1, -9); }, -9, -9},
      {"mirror rows", [] { return GetOptionRowCount(kMirrorTable); }, 2, 2},
      {"MapOsIndex(2)", [] { return MapOsIndex(2); }, 1, 1},
      {"MapOsIndex(4)", [] { return MapOsIndex(4); }, 1, 1},
      {"MapOsIndex(209)", [] { return MapOsIndex(209); }, -1, -1},
      {"dots of 100 at 300 dpi", [] { return DotsFromTenthMm(100, 300); }, 118, 118},
      {"dots of 254 at 360 dpi", [] { return DotsFromTenthMm(254, 360); }, 360, 360},
      {"font height at 300 dpi", [] { return DeviceFontHeight(300); }, 42, 42},
      {"font height at 360 dpi", [] { return DeviceFontHeight(360); }, 50, 50},
  };
  for (const LookupCase& c : cases) EXPECT_EQ(c.lookup(), A ? c.modelA : c.modelB) << c.what;
}

TEST(MODEL_SUITE(ModelTables), ExtentsSpanTheTapes) {
  SIZE minimum{}, maximum{};
  GetMinimumExtent(&minimum);
  GetMaximumExtent(&maximum);
  EXPECT_EQ(minimum.cx, 40);
  EXPECT_EQ(minimum.cy, 100);
  EXPECT_EQ(maximum.cx, A ? 500 : 240);
  EXPECT_EQ(maximum.cy, 30000);
}

TEST(MODEL_SUITE(ModelTables), CustomLengthIsKeptOffDieCutRows) {
  PRIVATE_DEVMODE dm{};
  SetCustomLength(&dm, 4, 5000);
  SetCustomLength(&dm, -1, 7);  // rejected: no entry before the first
  SetCustomLength(&dm, GetTapeRowCount(), 7);
  EXPECT_EQ(GetCustomLength(&dm, 4), 5000);
  EXPECT_EQ(GetCustomLength(&dm, -1), 0);
  EXPECT_EQ(GetCustomLength(&dm, GetTapeRowCount()), 0);
  if constexpr (A) {
    SetCustomLength(&dm, 11, 5000);
    EXPECT_EQ(GetCustomLength(&dm, 11), 0);
  } else {
    SetCustomLength(&dm, 7, 5000);
    EXPECT_EQ(GetCustomLength(&dm, 7), 5000);
  }
}

TEST(MODEL_SUITE(ModelTables), NamesAreEmptyOutsideTheUiLibrary) {
  // The test program has no string table: names come back empty, as in the graphics driver.
  TABLE_NAME names[20];
  for (auto& n : names) n[0] = u'x';
  EXPECT_EQ(GetTapeNames(static_cast<int>(std::size(names)) * kTableNameChars, names), A ? 15 : 8);
  EXPECT_EQ(names[0][0], 0);
  EXPECT_EQ(names[A ? 14 : 7][0], 0);
  EXPECT_EQ(names[A ? 15 : 8][0], u'x');
  // The size is in characters: 3 entries' worth fills 3.
  EXPECT_EQ(GetTapeNames(3 * kTableNameChars, names), 3);
  EXPECT_EQ(GetTapeNames(kTableNameChars - 1, names), 0);
  TABLE_NAME one;
  one[0] = u'x';
  EXPECT_EQ(GetTapeName(-1, one), 0);
  EXPECT_EQ(one[0], 0);
  WCHAR bin[24] = {u'x'};
  EXPECT_EQ(GetPaperSourceName(0, bin, 24), 0);
  EXPECT_EQ(bin[0], 0);
}

}  // namespace
