// The options page in the real document sheet, worked by the scripted user: how the cut controls lock
// each other and follow the tape, the notice and picture of the chosen cuts, what OK and Cancel leave
// in the caller's DEVMODE, the user's stored tape-width choice, the usage-information flag, the
// defaults button and a page without edit permission.
#include <commctrl.h>
#include <compstui.h>
#include <gtest/gtest.h>
#include <htmlhelp.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/compstui_control.h>
#include <winplat/dialog_control.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>
#include <winplat/propsheet_control.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/module_info.h"
#include "driver/ui/ui_context.h"
#include "document_sheet_fixture.h"
#include "testkit/scripted_sheet.h"

namespace uitest {
namespace {

// Positions of the pages in the sheet, counted from 0.
constexpr int kOptionsPageIndex = 2;
constexpr int kPaperPageIndex = 0, kTapeList = 182;
constexpr short kContinuousTape = 262;  // 18 mm, both models
constexpr short kDieCutLabel = 1560;    // model A only
// The two position rows of the page, four controls each: the first around the slider 1118, the
// second around the slider 1123.
constexpr int kPositionIds[] = {1116, 1117, 1118, 1119, 1121, 1122, 1123, 1124};

// The notices each name the cut setting that prevents catch and print: the joined half cut, the
// cut after each job, and no cut. The ampersand is doubled because a static control draws a single
// one as an underline; the text read back still has both.
const char16_t kNotice424[] = u"ハーフカット連続が「つなげる」のため、「キャッチ&&プリント」できません。";
const char16_t kNotice425[] =
    u"テープカットが「印刷JOB毎にテープカットする」のため、「キャッチ&&プリント」できません。";
const char16_t kNotice426[] = u"テープカットが「テープカットしない」のため、「キャッチ&&プリント」できません。";

class MODEL_SUITE(OptionsPage) : public DocumentSheetTest {
 protected:
  // Tests start on a continuous tape, where the half-cut lists can be used and the position rows
  // are disabled; those that need a die-cut label change the paper themselves.
  void SetUp() override {
    DocumentSheetTest::SetUp();
    in_->dm.dmPublic.dmPaperSize = kContinuousTape;
  }

  // Opens the document sheet over in_ and, after `plant` changed the sheet's DEVMODE while the paper
  // page is shown, goes to the options page.
  testkit::Dialog Open(DWORD extraMode = 0, const std::function<void(PRIVATE_DEVMODE&)>& plant = {}) {
    // The default `plant` is an empty function, and calling that would throw, so it is tested
    // first.
    return DocumentSheetTest::Open(kOptionsPageIndex, extraMode, [&](UI_CONTEXT& c) {
      if (plant) plant(c.devMode->dm);
    });
  }
  // The tape chosen on the paper page: its list holds one row per tape, the paper code as item data.
  testkit::Dialog ChangeTape(short paperCode) {
    // Goes to the paper page, chooses the tape and comes back, since the options page takes up the
    // new tape when it is shown again. Callers must go on with the returned page in place of the
    // one they had.
    EXPECT_TRUE(sheet_.SelectPage(kPaperPageIndex));
    testkit::Dialog paper = sheet_.Page();
    HWND list = paper.Item(kTapeList);
    // The row is found by its paper code, not by a fixed position, as the list may differ between
    // models. If no row has the code, the loop ends with row equal to rows and the check below
    // names the code.
    int row = 0, rows = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    while (row < rows && SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(row), 0) != paperCode) ++row;
    EXPECT_LT(row, rows) << "no tape row for paper code " << paperCode;
    EXPECT_TRUE(paper.Select(kTapeList, row));
    EXPECT_TRUE(sheet_.SelectPage(kOptionsPageIndex));
    return sheet_.Page();
  }
  void SetUserValue(const std::vector<BYTE>& bytes) {
    WCHAR computer[260] = {}, user[260] = {};
    DWORD n = 260;
    ASSERT_TRUE(GetComputerNameW(computer, &n));
    // GetComputerNameW has replaced the size by the length of the name, so it must be set back
    // before the second call, or a longer user name would not fit.
    n = 260;
    ASSERT_TRUE(GetUserNameW(user, &n));
    std::u16string name = std::u16string(computer) + u"\\" + user;
    ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_BINARY, const_cast<BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  void SetPrinterDword(const char16_t* name, DWORD value) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value),
                              sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Holds the page's choices only after Close(true); until then it is whatever was in the buffer.
  const PRIVATE_DEVMODE& Out() const { return out_->dm; }

};

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The position of a track bar, negative to the left of its centre.
int SliderPosition(const testkit::Dialog& page, int id) {
  return static_cast<int>(SendMessageW(page.Item(id), TBM_GETPOS, 0, 0));
}

// The cut picture shown, as the id of the library's icon that it is; 0 for none of 168..180.
int ShownCutIcon(const testkit::Dialog& page) {
  // Loading with LR_SHARED returns the same handle for the same icon, so comparing handles
  // identifies the picture. This depends on the page having loaded its icon shared from the same
  // module.
  auto shown = reinterpret_cast<HANDLE>(SendMessageW(page.Item(1094), STM_GETICON, 0, 0));
  for (int id = 168; id <= 180; ++id)
    if (shown && shown == LoadImageW(GetDriverModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED)) return id;
  return 0;
}

// What the three cut lists should look like: the row shown in the half-cut list 234, then whether
// the tape-cut list 232, the half-cut list and the continuous list 1132 can be used.
struct CutLocks {
  int halfCutShown;
  bool tapeCut, halfCut, continuous;
};

void ExpectLocks(const testkit::Dialog& page, const CutLocks& want, const std::string& what) {
  EXPECT_EQ(page.Selection(234), want.halfCutShown) << what;
  EXPECT_EQ(page.Enabled(232), want.tapeCut) << what;
  EXPECT_EQ(page.Enabled(234), want.halfCut) << what;
  EXPECT_EQ(page.Enabled(1132), want.continuous) << what;
}

// The locks follow from the stored choices. The continuous list needs a cut after each label
// together with a half cut. No tape cut locks the half cut too. Separated labels lock both other
// lists, so the continuous list is the only way out of that state.
TEST_F(MODEL_SUITE(OptionsPage), StoredCutChoicesLockTheListsThatCannotApply) {
  struct Case {
    const char* what;
    INT32 tapeCut, halfCut, continuous;
    CutLocks want;
  } const cases[] = {
      {"each label, half cut, joined", 0, 0, 0, {0, true, true, true}},
      {"each label, no half cut", 0, 1, 0, {1, true, true, false}},
      {"each job, half cut", 1, 0, 0, {0, true, true, false}},
      {"no cut, no half cut", 2, 1, 0, {1, true, false, false}},
      {"each label, half cut, separated", 0, 0, 1, {0, false, false, true}},
  };
  for (const Case& c : cases) {
    // Each case opens a new sheet, so the calls recorded for the previous one are dropped first.
    winplat::ClearPropertySheetCalls();
    in_->dm.tapeCutIndex = c.tapeCut;
    in_->dm.halfCutIndex = c.halfCut;
    in_->dm.halfCutContinuousIndex = c.continuous;
    testkit::Dialog page = Open();
    ASSERT_TRUE(page) << c.what;
    EXPECT_EQ(page.Selection(232), c.tapeCut) << c.what;
    EXPECT_EQ(page.Selection(1132), c.continuous) << c.what;
    ExpectLocks(page, c.want, c.what);
    // A continuous tape has no cut-label position.
    for (int id : kPositionIds) EXPECT_FALSE(page.Enabled(id)) << c.what << " " << id;
    // Cancelled, since only the display on opening is tested here.
    Close(false);
  }
}

// The steps depend on their order. "No cut" moves the half-cut list to row 1; returning to "each
// label" frees that list but does not restore row 0. The continuous list therefore stays locked
// until "half cut" is chosen by hand.
TEST_F(MODEL_SUITE(OptionsPage), UserCutChoicesLockAndFreeTheOtherLists) {
  // Each step starts where the one before left the page (the defaults: each label, half cut, joined).
  struct Step {
    const char* what;
    int list, row;
    CutLocks want;
  } const steps[] = {
      {"no cut", 232, 2, {1, true, false, false}},
      {"each label again", 232, 0, {1, true, true, false}},
      {"half cut", 234, 0, {0, true, true, true}},
      {"separated", 1132, 1, {0, false, false, true}},
      {"joined", 1132, 0, {0, true, true, true}},
      {"no half cut", 234, 1, {1, true, true, false}},
      {"each job", 232, 1, {1, true, true, false}},
  };
  testkit::Dialog page = Open();
  ASSERT_TRUE(page);
  ExpectLocks(page, {0, true, true, true}, "opened");
  for (const Step& s : steps) {
    ASSERT_TRUE(page.Select(s.list, s.row)) << s.what;
    ExpectLocks(page, s.want, s.what);
  }
  // The last step left each job (row 1) with no half cut (row 1), and "joined" was the last choice
  // in the continuous list, so 1, 1 and 0 are stored. cutValue follows the tape cut.
  Close(true);
  EXPECT_EQ(Out().tapeCutIndex, 1);
  EXPECT_EQ(Out().cutValue, 1);
  EXPECT_EQ(Out().halfCutIndex, 1);
  EXPECT_EQ(Out().halfCutContinuousIndex, 0);
}

// The stored indices are row numbers, so the order counts. The lists have the CBS_SORT style, and
// a row added with CB_ADDSTRING would be placed by its text instead of by the table.
TEST_F(MODEL_SUITE(OptionsPage), ListsShowTheTableRowsInTableOrder) {
  testkit::Dialog page = Open();
  ASSERT_TRUE(page);
  using Texts = std::vector<std::u16string>;
  EXPECT_EQ(page.Items(232), (Texts{u"ﾗﾍﾞﾙ毎にﾃｰﾌﾟｶｯﾄする", u"印刷JOB毎にﾃｰﾌﾟｶｯﾄする", u"ﾃｰﾌﾟｶｯﾄしない"}));
  EXPECT_EQ(page.Items(234), (Texts{u"ﾊｰﾌｶｯﾄする", u"ﾊｰﾌｶｯﾄしない"}));
  EXPECT_EQ(page.Items(1132), (Texts{u"つなげる", u"切り離す"}));
  // The sliders run from -5 to 5; the lower end is read from one and the upper end from the other.
  EXPECT_EQ(static_cast<int>(SendMessageW(page.Item(1118), TBM_GETRANGEMIN, 0, 0)), -5);
  EXPECT_EQ(static_cast<int>(SendMessageW(page.Item(1123), TBM_GETRANGEMAX, 0, 0)), 5);
  Close(false);
}

#if defined(ORBELL_MODEL_A)
// A die-cut label overrides the cut choices: the half cut goes to row 1 and both half-cut lists
// are locked, while the position rows open. The sliders are moved before the detour over the
// continuous tape, so the stored 3 and -2 also show that disabling them does not reset them.
TEST_F(MODEL_SUITE(OptionsPage), DieCutLabelChosenOnThePaperPageForcesNoHalfCutAndOpensThePosition) {
  testkit::Dialog page = Open();
  ASSERT_TRUE(page);
  ExpectLocks(page, {0, true, true, true}, "continuous tape");
  // The page is fetched again after each tape change.
  page = ChangeTape(kDieCutLabel);
  ExpectLocks(page, {1, true, false, false}, "die-cut label");
  for (int id : kPositionIds) EXPECT_TRUE(page.Enabled(id)) << id;
  ASSERT_TRUE(page.Slide(1118, 3));
  ASSERT_TRUE(page.Slide(1123, -2));
  // Back on a continuous tape the half cut is free again, but keeps the forced choice.
  page = ChangeTape(kContinuousTape);
  ExpectLocks(page, {1, true, true, false}, "continuous again");
  for (int id : kPositionIds) EXPECT_FALSE(page.Enabled(id)) << id;
  page = ChangeTape(kDieCutLabel);
  Close(true);
  EXPECT_EQ(Out().halfCutIndex, 1);
  EXPECT_EQ(Out().cutLabelShiftWidth, 3);
  EXPECT_EQ(Out().cutLabelShiftLength, -2);
}

// Catch and print is active only when it is ticked, the tape is cut after each label and the
// labels are not joined by a half cut. A tape-cut reason comes before the half-cut one: "each job,
// half cut" shows the notice 425, not 424. Unticked, the page shows neither a notice nor the
// catch-and-print pictures 179 and 180.
TEST_F(MODEL_SUITE(OptionsPage), CatchPrintShowsWhyItCannotWorkAndStoresWhetherItIsActive) {
  struct Case {
    const char* what;
    INT32 tapeCut, halfCut, continuous;
    bool catchPrint;
    const char16_t* notice;
    int icon;
    INT32 active;
  } const cases[] = {
      {"each label, half cut, joined", 0, 0, 0, true, kNotice424, 171, 0},
      {"each label, no half cut, joined", 0, 1, 0, true, u"", 179, 1},
      {"each label, half cut, separated", 0, 0, 1, true, u"", 180, 1},
      {"each job, half cut", 1, 0, 0, true, kNotice425, 169, 0},
      {"each job, no half cut", 1, 1, 0, true, kNotice425, 169, 0},
      {"no cut", 2, 1, 0, true, kNotice426, 170, 0},
      {"each label, no half cut, unchecked", 0, 1, 0, false, u"", 168, 0},
      {"separated, unchecked", 0, 0, 1, false, u"", 178, 0},
  };
  for (const Case& c : cases) {
    winplat::ClearPropertySheetCalls();
    in_->dm.tapeCutIndex = c.tapeCut;
    in_->dm.halfCutIndex = c.halfCut;
    in_->dm.halfCutContinuousIndex = c.continuous;
    // Starts unticked, so that the tick comes from the user and the notice can be seen to appear
    // with it.
    in_->dm.catchPrint = 0;
    testkit::Dialog page = Open();
    ASSERT_TRUE(page) << c.what;
    // A combination that cannot work is not reported until catch and print is wanted.
    EXPECT_EQ(page.Text(1134), u"") << c.what;
    if (c.catchPrint) {
      ASSERT_TRUE(page.Check(1133)) << c.what;
    }
    EXPECT_EQ(page.Text(1134), c.notice) << c.what;
    EXPECT_EQ(ShownCutIcon(page), c.icon) << c.what;
    Close(true);
    // The tick and its effect are stored separately: with a blocking cut setting the tick stays 1
    // while the active flag is 0.
    EXPECT_EQ(Out().catchPrint, c.catchPrint ? 1 : 0) << c.what;
    EXPECT_EQ(Out().catchPrintActive, c.active) << c.what;
  }
}
#else
// This model has no catch and print, so the picture depends on the cuts alone: no half cut gives
// 168 and separated labels give 178.
TEST_F(MODEL_SUITE(OptionsPage), CutPictureFollowsTheCutsAndThePositionIsNeverShown) {
  struct Case {
    const char* what;
    INT32 tapeCut, halfCut, continuous;
    int icon;
  } const cases[] = {
      {"each label, half cut", 0, 0, 0, 171}, {"each label, no half cut", 0, 1, 0, 168},
      {"each job", 1, 0, 0, 169},             {"no cut", 2, 1, 0, 170},
      {"separated", 0, 0, 1, 178},
  };
  for (const Case& c : cases) {
    winplat::ClearPropertySheetCalls();
    in_->dm.tapeCutIndex = c.tapeCut;
    in_->dm.halfCutIndex = c.halfCut;
    in_->dm.halfCutContinuousIndex = c.continuous;
    testkit::Dialog page = Open();
    ASSERT_TRUE(page) << c.what;
    EXPECT_EQ(ShownCutIcon(page), c.icon) << c.what;
    // The position controls are in this model's template but hidden, whereas the ids in the next
    // line are not in it at all; a lookup there must give null.
    for (int id : {1115, 1116, 1117, 1118, 1119, 1121, 1122, 1123, 1124}) EXPECT_FALSE(page.Visible(id)) << id;
    for (int id : {1133, 1134, 1155, 1156}) EXPECT_EQ(page.Item(id), nullptr) << id;
    Close(false);
  }
}
#endif

// Runs the same user actions twice, closed once with OK and once with Cancel, so that a difference
// in the output can come only from the button.
TEST_F(MODEL_SUITE(OptionsPage), OkWritesTheControlsBackAndCancelLeavesTheOutput) {
  for (bool ok : {true, false}) {
    winplat::ClearPropertySheetCalls();
    // A fresh buffer for each round; otherwise Cancel would be judged against what OK wrote
    // before.
    out_ = UntouchedBuffer();
    testkit::Dialog page = Open();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page.Select(232, 1));
    ASSERT_TRUE(page.Check(235, false));
    ASSERT_TRUE(page.Check(236, true));
    ASSERT_TRUE(page.Check(1111, false));
    ASSERT_TRUE(page.Check(1127, true));
    ASSERT_TRUE(page.Check(1130, true));
    ASSERT_TRUE(page.Click(1113));
#if defined(ORBELL_MODEL_A)
    ASSERT_TRUE(page.Check(1156, true));
    ASSERT_TRUE(page.Check(1133, true));
#endif
    Close(ok);
    if (!ok) {
      // The fill pattern of the untouched buffer is still there, so Cancel wrote nothing to this
      // field.
      EXPECT_EQ(Out().tapeCutIndex, static_cast<INT32>(0xABABABAB));
      continue;
    }
    EXPECT_EQ(Out().tapeCutIndex, 1);
    EXPECT_EQ(Out().cutValue, 1);
    EXPECT_EQ(Out().confirmTapeWidth, 0);
    EXPECT_EQ(Out().showPreview, 1);
    EXPECT_EQ(Out().confirmSettings, 0);
    EXPECT_EQ(Out().usageLogFlag, 1);
    // The speed is stored as the control id of the chosen button, not as an index.
    EXPECT_EQ(Out().speedId, 1113);
    // Only bit 0 belongs to this page's preference check; the other bits are left out of the
    // comparison. The copy has to match the whole value.
    EXPECT_EQ(Out().priorityFlags & 0x01, 0x01);
    EXPECT_EQ(Out().priorityFlagsCopy, static_cast<INT32>(Out().priorityFlags));
#if defined(ORBELL_MODEL_A)
    EXPECT_EQ(Out().detectHalfCutError, 1);
    EXPECT_EQ(Out().catchPrint, 1);
    EXPECT_EQ(Out().catchPrintActive, 0);  // cut after each job
#endif
  }
}

#if defined(ORBELL_MODEL_A)
// The third speed button exists on this model only. It is stored like the others, by its id, here
// 1155.
TEST_F(MODEL_SUITE(OptionsPage), MediumSpeedIsStoredAsItsButtonId) {
  in_->dm.speedId = 1113;
  testkit::Dialog page = Open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page.Checked(1113));
  ASSERT_TRUE(page.Click(1155));
  Close(true);
  EXPECT_EQ(Out().speedId, 1155);
}
#endif

TEST_F(MODEL_SUITE(OptionsPage), ThePreferenceCheckChangesOnlyTheOptionsBit) {
  for (bool ticked : {false, true}) {
    winplat::ClearPropertySheetCalls();
    // The bit starts opposite to the wanted tick, so each round really changes it: 0x06 becomes
    // 0x07 when ticked, 0x07 becomes 0x06 when cleared.
    in_->dm.priorityFlags = ticked ? 0x06 : 0x07;  // the paper and graphics pages' bits set
    testkit::Dialog page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Checked(1130), !ticked);
    ASSERT_TRUE(page.Check(1130, ticked));
    Close(true);
    EXPECT_EQ(Out().priorityFlags, ticked ? 0x07 : 0x06) << ticked;
    EXPECT_EQ(Out().priorityFlagsCopy, ticked ? 0x07 : 0x06) << ticked;
  }
}

// The stored value is read from its first four bytes, low byte first, and from 4 to 16 bytes are
// seen to work: {2, 0, 0, 0} is 2. It counts only if it is neither 0 nor equal to the DEVMODE's
// value. Then it replaces that value and unticks the tape-width confirmation. Values of 2 or 20
// bytes are ignored.
TEST_F(MODEL_SUITE(OptionsPage), UsersStoredTapeWidthChoiceReplacesTheDevModesAndSwitchesTheConfirmationOff) {
  struct Case {
    const char* what;
    std::vector<BYTE> stored;  // empty: no value
    INT32 perUserValue, confirmTapeWidth;
  } const cases[] = {
      {"none stored", {}, 1, 1},
      {"0 stored", {0, 0, 0, 0}, 1, 1},
      {"the same stored", {1, 0, 0, 0}, 1, 1},
      {"another stored", {2, 0, 0, 0}, 2, 0},
      {"16 bytes", {3, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0}, 3, 0},
      {"too short", {5, 0}, 1, 1},
      {"too long for 16 bytes", std::vector<BYTE>(20, 4), 1, 1},
  };
  for (const Case& c : cases) {
    winplat::ClearPropertySheetCalls();
    // Nothing removes the value between the cases, so the case without one has to stay first.
    if (!c.stored.empty()) SetUserValue(c.stored);
    in_->dm.perUserValue = 1;
    in_->dm.confirmTapeWidth = 1;
    testkit::Dialog page = Open();
    ASSERT_TRUE(page) << c.what;
    EXPECT_EQ(page.Checked(235), c.confirmTapeWidth == 1) << c.what;
    Close(true);
    EXPECT_EQ(Out().perUserValue, c.perUserValue) << c.what;
    EXPECT_EQ(Out().confirmTapeWidth, c.confirmTapeWidth) << c.what;
  }
}

// -1 marks the flag as unknown, and then the printer's PrintLogValue decides; if that is missing
// too, the answer is 0. A known flag wins over the printer: 1 stays 1 although the printer says 0.
// Closing with OK stores the resolved value, so the -1 does not survive.
TEST_F(MODEL_SUITE(OptionsPage), UnknownUsageFlagIsAskedOfThePrinterData) {
  struct Case {
    const char* what;
    INT32 inFlag;
    int printerValue;  // -2: none
    bool checked;
    INT32 stored;
  } const cases[] = {
      {"unknown, printer says 1", -1, 1, true, 1},
      {"unknown, printer says 0", -1, 0, false, 0},
      {"unknown, printer says nothing", -1, -2, false, 0},
      {"known 1", 1, 0, true, 1},
  };
  for (const Case& c : cases) {
    winplat::ClearPropertySheetCalls();
    // Planted once the sheet's DEVMODE is built (building the printer's defaults writes the value).
    testkit::Dialog page = Open(0, [&](PRIVATE_DEVMODE& dm) {
      dm.usageLogFlag = c.inFlag;
      // -2 deletes the value instead of writing it, because a value left by the previous case
      // would otherwise answer.
      if (c.printerValue == -2)
        DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"PrintLogValue"));
      else
        SetPrinterDword(u"PrintLogValue", static_cast<DWORD>(c.printerValue));
    });
    ASSERT_TRUE(page) << c.what;
    EXPECT_EQ(page.Checked(1127), c.checked) << c.what;
    Close(true);
    EXPECT_EQ(Out().usageLogFlag, c.stored) << c.what;
  }
}

// Each option starts away from its default, so that the reset shows in every one of them. The
// install time is not an option, and the button must leave it as it was.
TEST_F(MODEL_SUITE(OptionsPage), DefaultsButtonResetsTheOptionsButKeepsTheInstallTime) {
  // In field order: year, month, day of the week, day, hour, minute, second, millisecond. The 0 in
  // third place is the weekday, which is why wDay is 24.
  const SYSTEMTIME installed{2026, 12, 0, 24, 9, 30, 15, 0};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"InstallTime"), REG_BINARY,
                            reinterpret_cast<BYTE*>(const_cast<SYSTEMTIME*>(&installed)), sizeof installed),
            static_cast<DWORD>(ERROR_SUCCESS));
  // The same time stands in the printer's data and in the DEVMODE.
  in_->dm.installTime = installed;
  in_->dm.tapeCutIndex = 2;
  in_->dm.halfCutIndex = 1;
  in_->dm.confirmTapeWidth = 0;
  in_->dm.confirmSettings = 0;
  in_->dm.showPreview = 1;
  in_->dm.usageLogFlag = 0;
  in_->dm.speedId = 1113;
  in_->dm.priorityFlags |= 0x01;
#if defined(ORBELL_MODEL_A)
  in_->dm.catchPrint = 1;
  in_->dm.detectHalfCutError = 1;
#endif
  testkit::Dialog page = Open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page.Checked(1130));
  ASSERT_TRUE(page.Click(195));
  EXPECT_EQ(page.Selection(232), 0);
  ExpectLocks(page, {0, true, true, true}, "defaults");
  EXPECT_EQ(page.Selection(1132), 0);
  // These start cleared and must end ticked; 1114 is the default speed. The next line checks the
  // reverse: the preview, the other speed and the preference must be off.
  for (int id : {235, 1111, 1127, 1114}) EXPECT_TRUE(page.Checked(id)) << id;
  for (int id : {236, 1113, 1130}) EXPECT_FALSE(page.Checked(id)) << id;
#if defined(ORBELL_MODEL_A)
  EXPECT_FALSE(page.Checked(1133));
  EXPECT_FALSE(page.Checked(1156));
#endif
  EXPECT_EQ(SliderPosition(page, 1118), 0);
  Close(true);
  EXPECT_EQ(Out().tapeCutIndex, 0);
  EXPECT_EQ(Out().cutValue, 0);
  EXPECT_EQ(Out().halfCutIndex, 0);
  EXPECT_EQ(Out().confirmTapeWidth, 1);
  EXPECT_EQ(Out().confirmSettings, 1);
  EXPECT_EQ(Out().showPreview, 0);
  EXPECT_EQ(Out().usageLogFlag, 1);
  EXPECT_EQ(Out().speedId, 1114);
  // Only this page's bit must be cleared, so the rest of the flags is not compared with a fixed
  // value.
  EXPECT_EQ(Out().priorityFlags & 0x01, 0);
  EXPECT_EQ(Out().priorityFlagsCopy, static_cast<INT32>(Out().priorityFlags));
  EXPECT_EQ(Out().installTime.wYear, 2026);
  EXPECT_EQ(Out().installTime.wDay, 24);
  EXPECT_EQ(Out().installTime.wSecond, 15);
}

// A value that matches no row leaves its list without a selection (-1). If OK stored what the
// lists show, each of the three would become -1; the values must come back as 7, 5 and -3 instead.
TEST_F(MODEL_SUITE(OptionsPage), IndicesWithoutARowAreKeptRatherThanStoredAsNoSelection) {
  testkit::Dialog page = Open(0, [](PRIVATE_DEVMODE& dm) {
    dm.tapeCutIndex = 7;
    dm.cutValue = 1;
    dm.halfCutIndex = 5;
    dm.halfCutContinuousIndex = -3;
    dm.speedId = 235;  // a control of the page that is no speed button
    dm.confirmTapeWidth = 0;
  });
  ASSERT_TRUE(page);
  EXPECT_EQ(page.Selection(232), -1);
  EXPECT_EQ(page.Selection(234), -1);
  EXPECT_EQ(page.Selection(1132), -1);
  // 235 is the tape-width check box, and its own setting is 0. A tick here could come only from
  // treating the speed id as a button to be checked.
  EXPECT_FALSE(page.Checked(235));
  for (int id : {1113, 1114}) EXPECT_FALSE(page.Checked(id)) << id;
  Close(true);
  EXPECT_EQ(Out().tapeCutIndex, 7);
  EXPECT_EQ(Out().cutValue, 1);
  EXPECT_EQ(Out().halfCutIndex, 5);
  EXPECT_EQ(Out().halfCutContinuousIndex, -3);
  EXPECT_EQ(Out().speedId, 235);
  EXPECT_EQ(Out().confirmTapeWidth, 0);
}

// Without permission the lock must win over the rules that free controls. On model A a die-cut
// label is used because it would otherwise open the position sliders, which are in the list below.
TEST_F(MODEL_SUITE(OptionsPage), WithoutEditPermissionEveryControlStaysDisabled) {
  if constexpr (kModelA) {
    in_->dm.dmPublic.dmPaperSize = kDieCutLabel;
  }
  testkit::Dialog page = Open(DM_NOPERMISSION);
  ASSERT_TRUE(page);
  const int controls[] = {232, 234, 1132, 1130, 235, 1111, 236, 1127, 1114, 1113, 195, 1118, 1123};
  for (int id : controls) EXPECT_FALSE(page.Enabled(id)) << id;
  // The die-cut label's half cut is forced all the same.
  if constexpr (kModelA) {
    EXPECT_EQ(page.Selection(234), 1);
  }
  // Coming back to the page checks the rules again; nothing is freed.
  ASSERT_TRUE(sheet_.SelectPage(kPaperPageIndex));
  // Showing the page again applies the tape and cut rules once more, a moment at which a rule
  // could enable a control by mistake.
  ASSERT_TRUE(sheet_.SelectPage(kOptionsPageIndex));
  page = sheet_.Page();
  for (int id : controls) EXPECT_FALSE(page.Enabled(id)) << id;
  Close(false);
}

// The sheet opened for user defaults disables the preference check alone of the two controls
// tested; 235 shows that the page as a whole can still be edited.
TEST_F(MODEL_SUITE(OptionsPage), UserDefaultsSheetOffersNoPreferenceOfTheOptions) {
  testkit::Dialog page = Open(DM_USER_DEFAULT);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page.Enabled(1130));
  EXPECT_TRUE(page.Enabled(235));
  Close(false);
}

// Whether a control offers help follows its help id in the dialog template: 232, 233 and 1130 have
// one, 1127 and 1129 have 0. The menu and F1 both open the contents page of the help file.
TEST_F(MODEL_SUITE(OptionsPage), ListedControlsOfferHelpOnTheContextMenuAndF1OpensTheContents) {
  // The test printer's driver names no help file: the sheet gets the one an installed driver names.
  const std::u16string helpFile = u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\ORBELL.CHM";
  testkit::Dialog page = Open(0, [&](PRIVATE_DEVMODE&) {
    // The copy leaves out the terminator, so the next line adds it. This runs while the paper page
    // is shown, before any help is asked for on the options page.
    std::copy(helpFile.begin(), helpFile.end(), SheetContext()->helpFile);
    SheetContext()->helpFile[helpFile.size()] = 0;
  });
  ASSERT_TRUE(page);
  struct Case {
    const char* what;
    int control;
    bool menu;
  } const cases[] = {
      {"a list", 232, true},
      {"a label", 233, true},
      {"a check box", 1130, true},
      {"the usage information, which offers none", 1127, false},
      {"the note beside it", 1129, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each control, so that the count of one call below belongs to this menu alone.
    winplat::ClearHtmlHelpCalls();
    ASSERT_TRUE(page.RightClickAt(Centre(page.ScreenRect(c.control))));
    if (!c.menu) {
      // For a control without help neither a menu may open nor the help be called directly.
      EXPECT_TRUE(testkit::PopupMenu::NoneOpen());
      EXPECT_TRUE(winplat::HtmlHelpCalls().empty());
      continue;
    }
    testkit::PopupMenu menu = testkit::PopupMenu::WaitFor();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu.Pick(501));
    auto calls = winplat::HtmlHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, helpFile);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
  }
  winplat::ClearHtmlHelpCalls();
  // Puts the focus on a control that has help before F1 is pressed. The click also changes the
  // tick, which does no harm as the sheet is cancelled.
  ASSERT_TRUE(page.Click(235));
  ASSERT_TRUE(page.Help());
  auto calls = winplat::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, helpFile);
  EXPECT_EQ(calls[0].caller, nullptr);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
  Close(false);
}

// Dialog 103 as the module holds it: the extended template's header and each item's help id, place,
// size, style and id.
struct TemplateItem {
  int id;
  DWORD help;
  int x, y, cx, cy;
  DWORD style = 0;
  // The style is left out: the expected tables do not give one, and the few styles that matter are
  // checked separately at the end of the test.
  bool operator==(const TemplateItem& o) const {
    return id == o.id && help == o.help && x == o.x && y == o.y && cx == o.cx && cy == o.cy;
  }
};
// The dialog's own style and size, and its items in template order. It stays empty if the resource
// cannot be read.
struct TemplateDialog {
  DWORD style = 0;
  int cx = 0, cy = 0;
  std::vector<TemplateItem> items;
};

// A reading position over the resource's bytes. A read past the end yields 0 and moves the
// position beyond the size, which ok() reports, so the parser can read on and check afterwards
// without touching memory outside the block. The bytes are not owned.
class TemplateBytes {
 public:
  TemplateBytes(const BYTE* p, size_t size) : p_(p), size_(size) {}
  bool ok() const { return at_ <= size_; }
  // Puts the low byte first: 0x38 0x01 gives 0x0138, the dialog's width of 312. Reading bytes
  // instead of words also works at odd addresses.
  WORD Word() { return static_cast<WORD>(Take(2) ? p_[at_ - 2] | p_[at_ - 1] << 8 : 0); }
  DWORD Dword() { return Word() | static_cast<DWORD>(Word()) << 16; }
  // A field is either 0xFFFF followed by one word, or a string ended by a zero word. The word read
  // for the test may already be the string's first character or its terminator, so the position
  // goes back by 2 before the string is skipped.
  void SkipNameOrOrdinal() {
    if (Word() == 0xFFFF) {
      Word();
      return;
    }
    at_ -= 2;
    SkipString();
  }
  void SkipString() {
    // Ends at the terminator and, since a read past the end gives 0, also when the string is cut
    // off.
    while (ok() && Word() != 0) {
    }
  }
  // Rounds the position up to a multiple of four, counted from the start of the resource: 26
  // becomes 28, 28 stays.
  void Align() { at_ = (at_ + 3) & ~size_t{3}; }
  void Skip(size_t n) { Take(n); }

 private:
  // Advances even when the bytes are not there; that is how a failed read becomes visible in ok().
  bool Take(size_t n) {
    at_ += n;
    return at_ <= size_;
  }
  const BYTE* p_;
  size_t size_;
  size_t at_ = 0;
};

TemplateDialog ReadOptionsTemplate() {
  TemplateDialog d;
  HMODULE module = GetDriverModule();
  // Type 5 is RT_DIALOG, given by number like the dialog itself.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(103), MAKEINTRESOURCEW(5));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
  if (!bytes) return d;
  TemplateBytes t(bytes, SizeofResource(module, found));
  t.Skip(8);  // version, signature, help id
  t.Dword();  // extended style
  d.style = t.Dword();
  int count = t.Word();
  t.Skip(4);
  // Positions and sizes are signed 16-bit values in a template, so they are narrowed before they
  // are widened to int; otherwise a negative one would turn into a large positive number.
  d.cx = static_cast<SHORT>(t.Word());
  d.cy = static_cast<SHORT>(t.Word());
  t.SkipNameOrOrdinal();  // menu
  t.SkipNameOrOrdinal();  // class
  t.SkipString();         // caption
  // The font fields are present only with this style: six bytes for size, weight, italic and
  // character set, then the face name. Skipping them without the style would shift the items that
  // follow.
  if (d.style & DS_SETFONT) {
    t.Skip(6);
    t.SkipString();
  }
  for (int i = 0; i < count && t.ok(); ++i) {
    // Items start on a four-byte boundary, while the strings and extra data before them may end on
    // any word, so the alignment belongs before the read.
    t.Align();
    TemplateItem item{};
    item.help = t.Dword();
    t.Dword();
    item.style = t.Dword();
    item.x = static_cast<SHORT>(t.Word());
    item.y = static_cast<SHORT>(t.Word());
    item.cx = static_cast<SHORT>(t.Word());
    item.cy = static_cast<SHORT>(t.Word());
    // The extended template stores the id in 32 bits, so the separator's id, 0xFFFFFFFF, comes out
    // as -1.
    item.id = static_cast<INT32>(t.Dword());
    // The item's class, then its text; both use the same name-or-number form.
    t.SkipNameOrOrdinal();
    t.SkipNameOrOrdinal();
    // The count of extra creation bytes stands in front of them; both are passed over to reach the
    // next item.
    t.Skip(t.Word());
    // An item that ran past the end holds zeros in place of missing fields and is not kept.
    if (t.ok()) d.items.push_back(item);
  }
  return d;
}

// googletest finds this by its name and argument type and uses it when the lists differ, printing
// readable places instead of raw bytes.
void PrintTo(const TemplateItem& i, std::ostream* os) {
  *os << "{" << i.id << " help " << i.help << " at " << i.x << "," << i.y << " " << i.cx << "x" << i.cy << "}";
}

// Compares the template item by item in the order of the resource, which is also the tab order, so
// a moved line fails just as a moved control does. A row gives id, help id, x, y, width and height
// in dialog units.
TEST_F(MODEL_SUITE(OptionsPage), TemplatePlacesEveryControlWithItsHelp) {
#if defined(ORBELL_MODEL_A)
  const std::vector<TemplateItem> want = {
      {254, 0, 14, 14, 280, 137},     {1094, 0, 34, 30, 18, 21},       {231, 513, 129, 38, 47, 8},
      {232, 513, 190, 35, 94, 60},    {233, 514, 129, 60, 48, 8},      {234, 514, 190, 57, 94, 60},
      {1131, 529, 117, 82, 60, 8},    {1132, 529, 190, 79, 94, 60},    {1130, 1027, 172, 94, 94, 14},
      {-1, 0, 30, 112, 256, 1},       {1156, 530, 67, 118, 120, 14},   {1133, 531, 196, 118, 94, 14},
      {1134, 0, 26, 136, 265, 8},     {255, 0, 14, 158, 154, 64},      {235, 515, 26, 171, 130, 14},
      {1111, 520, 26, 187, 131, 14},  {236, 518, 26, 203, 131, 14},    {1126, 0, 176, 158, 118, 64},
      {1127, 0, 188, 171, 94, 14},    {1128, 0, 188, 187, 14, 14},     {1129, 0, 197, 187, 85, 20},
      {1112, 0, 14, 229, 74, 58},     {1114, 521, 26, 241, 48, 10},    {1155, 521, 26, 255, 48, 10},
      {1113, 521, 26, 269, 48, 10},   {1115, 0, 96, 229, 198, 44},     {1116, 528, 102, 242, 56, 8},
      {1117, 528, 178, 242, 8, 8},    {1118, 528, 190, 240, 71, 13},   {1119, 528, 265, 242, 13, 8},
      {1121, 528, 102, 256, 56, 8},   {1122, 528, 178, 256, 8, 8},     {1123, 528, 190, 254, 71, 13},
      {1124, 528, 265, 256, 13, 8},   {195, 1025, 226, 292, 65, 14},
  };
  const int height = 313;
#else
  // The message, usage, speed and position groups move up by the 32 units of the missing row.
  const std::vector<TemplateItem> want = {
      {254, 0, 14, 14, 280, 105},     {1094, 0, 34, 30, 18, 21},       {231, 513, 129, 38, 47, 8},
      {232, 513, 190, 35, 94, 60},    {233, 514, 129, 60, 48, 8},      {234, 514, 190, 57, 94, 60},
      {1131, 529, 117, 82, 60, 8},    {1132, 529, 190, 79, 94, 60},    {1130, 1027, 172, 94, 94, 14},
      {255, 0, 14, 126, 154, 64},     {235, 515, 26, 139, 130, 14},    {1111, 520, 26, 155, 131, 14},
      {236, 518, 26, 171, 131, 14},   {1126, 0, 176, 126, 118, 64},    {1127, 0, 188, 139, 94, 14},
      {1128, 0, 188, 155, 14, 14},    {1129, 0, 197, 155, 85, 20},     {1112, 0, 14, 197, 74, 58},
      {1114, 521, 26, 209, 48, 10},   {1113, 521, 26, 223, 48, 10},    {1115, 0, 96, 197, 198, 44},
      {1116, 528, 102, 210, 56, 8},   {1117, 528, 178, 210, 8, 8},     {1118, 528, 190, 208, 71, 13},
      {1119, 528, 265, 210, 13, 8},   {1121, 528, 102, 224, 56, 8},    {1122, 528, 178, 224, 8, 8},
      {1123, 528, 190, 222, 71, 13},  {1124, 528, 265, 224, 13, 8},    {195, 1025, 226, 260, 65, 14},
  };
  // 313 less the 32 units by which the first group is shorter here, 105 instead of 137.
  const int height = 281;
#endif
  TemplateDialog d = ReadOptionsTemplate();
  // Includes DS_SETFONT (0x40), so the reader takes the font branch for this dialog.
  EXPECT_EQ(d.style, 0x80c000c0u);
  EXPECT_EQ(d.cx, 312);
  EXPECT_EQ(d.cy, height);
  EXPECT_EQ(d.items, want);
  for (const TemplateItem& item : d.items) {
    if (item.id == 232 || item.id == 234 || item.id == 1132) {
      // CBS_DROPDOWNLIST fills both low bits, which CBS_SIMPLE and CBS_DROPDOWN share, so the
      // masked value is compared in full; a test for nonzero would also accept a box with an
      // editable field.
      EXPECT_EQ(item.style & (CBS_DROPDOWNLIST | CBS_SORT), static_cast<DWORD>(CBS_DROPDOWNLIST | CBS_SORT)) << item.id;
    }
    if (item.id == -1) {
      // The kind of a static control is a number in the low bits, not a set of flags, so it must
      // be masked out and compared as a whole.
      EXPECT_EQ(item.style & SS_TYPEMASK, static_cast<DWORD>(SS_ETCHEDHORZ));
    }
    if (item.id == 1134) {
      EXPECT_EQ(item.style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
    }
  }
}

}  // namespace
}  // namespace uitest
