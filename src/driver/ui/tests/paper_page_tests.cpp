// The paper page in the real document sheet, worked by the scripted user: the tape, length and
// auto-cut interlocks, the length check when the page is left, what OK and Cancel leave in the caller's
// DEVMODE, the defaults button, and the two queries to the printer through a utility library that
// answers the status block a test plants.
#include <commctrl.h>
#include <htmlhelp.h>
#include <compstui.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/dialog_control.h>
#include <winplat/help_control.h>
#include <winplat/icon_control.h>
#include <winplat/menu_control.h>
#include <winplat/propsheet_control.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/devmode.h"
#include "driver/ui/ui_context.h"
#include "driver/ui/ui_module.h"
#include "entry_fixture.h"
#include "testkit/scripted_sheet.h"

namespace fs = std::filesystem;

namespace uitest {
namespace {

// The remaining-tape button and the winder box exist in model A's template alone, so tests that
// touch them are compiled or branched on the model.
constexpr int kTapeList = 182, kTapeQuery = 183, kRemainingQuery = 1135, kPortrait = 187, kLandscape = 188;
constexpr int kMirror = 190, kPriority = 1130, kWinder = 1160, kLengthEdit = 199, kLengthSpin = 200;
constexpr int kAutoCut = 1098, kAutoCutNote = 1099, kAbout = 194, kDefaults = 195;

// Rows of the tape list (the model's tape table, in order).
#if defined(ORBELL_MODEL_A)
constexpr int kRowOf[][2] = {{274, 0}, {259, 1}, {260, 2}, {261, 3}, {262, 4},  {263, 5},   {264, 6},  {309, 7},
                             {275, 8}, {277, 9}, {276, 10}, {1560, 11}, {1561, 12}, {1660, 13}, {1661, 14}};
// Each continuous tape's own length (0.1 mm).
constexpr INT32 kRowLength[] = {4200, 4200, 4200, 4200, 4200, 4200, 4200, 4200, 4100, 4000, 4100};
#else
// Pairs of paper code and list row. The row of a code depends on the model: 275 is row 6 here and
// row 8 on model A, so tests go through Row() instead of writing row numbers.
constexpr int kRowOf[][2] = {{274, 0}, {259, 1}, {260, 2}, {261, 3}, {262, 4}, {263, 5}, {275, 6}, {277, 7}};
constexpr INT32 kRowLength[] = {4200, 4200, 4200, 4200, 4200, 4200, 4100, 4000};
#endif
// 11 rows on model A and 8 on model B. This works as a loop bound over customLength because the
// continuous tapes come first in the list, with model A's four die-cut labels after them.
constexpr int kContinuousRows = static_cast<int>(std::size(kRowLength));
constexpr int kDefaultRow = 4;  // 262, the 18 mm tape

// Gives -1 for a code the model lacks, which is also what a list without a selection reports. Use
// the result as an index into customLength only for a code known to be in the table.
int Row(int paperCode) {
  for (const auto& r : kRowOf)
    if (r[0] == paperCode) return r[1];
  return -1;
}

constexpr char16_t kPrinter[] = u"Tape Printer";
constexpr char16_t kLengthRefused[] = u"テープ長が範囲外です。 ( min.10 - max.3000 )";
// The common ending of both failure messages; the tests append it to kTapeUnread or
// kRemainingUnread to get the full text.
constexpr char16_t kCheckList[] =
    u"・他のアプリケーションやドライバが「オルベル」本体を\n　接続したポートを使用していないか？\n"
    u"以上の事項を確認してください。\n確認ができましたら、もう一度実行してください。";
#if defined(ORBELL_MODEL_A)
constexpr char16_t kTapeUnread[] =
    u"テープ幅が読み取れません。（51)\n・ケーブルが正しく接続されているか？\n・「オルベル」本体の電源が入っているか？\n"
    u"・「オルベル」本体が印刷中でないか？\n";
#else
// This model's text has one more question than model A's, about the PC link state, so the two
// cannot share a constant.
constexpr char16_t kTapeUnread[] =
    u"テープ幅が読み取れません。（51)\n・ケーブルが正しく接続されているか？\n・「オルベル」本体の電源が入っているか？\n"
    u"・「オルベル」本体がＰＣリンク状態になっているか？\n・「オルベル」本体が印刷中でないか？\n";
#endif
constexpr char16_t kRemainingUnread[] =
    u"テープ残量が読み取れません。\n・ケーブルが正しく接続されているか？\n・「オルベル」本体の電源が入っているか？\n"
    u"・「オルベル」本体が印刷中でないか？\n";
// Indexed by message number minus 601, so the order of the entries matters: 603 is the third text.
constexpr const char16_t* kRemainingText[] = {
    u"テープの残量は充分にあります。", u"テープの残量が少なくなっています。", u"テープの残量がわずかです。ご注意ください。",
    u"こちらのカートリッジは使用できません。\n新しいXLロングテープカートリッジをお使いください。"};

// The run's context, what a test plants in it before the pages are made, and the sheet's changes.
UI_CONTEXT* g_context = nullptr;
// Runs on the sheet's thread from Forward, so a test must set it before calling Open().
std::function<void(PRIVATE_DEVMODE&)> g_plant;
// Atomic because the sheet's thread adds to it while the test's thread reads and resets it.
std::atomic<int> g_changes{0};
WNDPROC g_sheetProc = nullptr;

// Stands between the common property sheet code and the driver's own entry. The driver answers
// first; the wrapper then picks up what the tests need and passes the answer on unchanged.
LONG CALLBACK Forward(PPROPSHEETUI_INFO info, LPARAM lp) {
  LONG answer = DrvDocumentPropertySheets(info, lp);
  // UserData is read as the context only after an initialisation that the driver answered with a
  // positive value; after a refusal there is nothing to plant in.
  if (info && info->Reason == PROPSHEETUI_REASON_INIT && answer > 0) {
    g_context = reinterpret_cast<UI_CONTEXT*>(info->UserData);
    if (g_plant) g_plant(g_context->devMode->dm);
  }
  if (info && info->Reason == PROPSHEETUI_REASON_DESTROY) winplat::SheetContextReleased();
  return answer;
}

// Counts the change notices the pages send to the sheet and hands every message on, so the sheet
// behaves as it would without the counter.
LRESULT CALLBACK CountChanges(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == PSM_CHANGED) ++g_changes;
  return CallWindowProcW(g_sheetProc, h, m, w, l);
}

// A zeroed status block of the model's size. The same 78 or 24 appears in the logged call, so a
// change here has to match the size the driver passes.
std::vector<BYTE> Block() { return std::vector<BYTE>(kModelA ? 78 : 24, 0); }

// Most significant byte first: 0x01020304 is stored as 01 02 03 04. Just the model A tests use it,
// hence the attribute.
[[maybe_unused]] void Put32(std::vector<BYTE>& b, size_t at, UINT32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (24 - 8 * i));
}
// Stores the low 16 bits, high byte first: 700 is 0x02BC and becomes 02 BC. Higher bits are
// dropped.
void Put16(std::vector<BYTE>& b, size_t at, UINT32 v) {
  b[at] = static_cast<BYTE>(v >> 8);
  b[at + 1] = static_cast<BYTE>(v);
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The icon resource a static of the page shows: 161..167, or 0 when it is none of them.
int ShownIcon(const testkit::Dialog& page, int id) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(page.Item(id), STM_GETICON, 0, 0));
  // An icon handle does not tell which resource it came from, so the icon's group data is compared
  // byte for byte with the group resources 161 to 167 of this program. Two resources with equal
  // data would both be reported as the lower number.
  std::vector<uint8_t> group = winplat::IconGroupOf(icon);
  HMODULE module = GetModuleHandleW(nullptr);
  for (int resource = 161; resource <= 167; ++resource) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource), RT_GROUP_ICON);
    const auto* p = found ? static_cast<const uint8_t*>(LockResource(LoadResource(module, found))) : nullptr;
    if (p && std::vector<uint8_t>(p, p + SizeofResource(module, found)) == group) return resource;
  }
  return 0;
}

// The sheet runs on a worker thread while the test's thread plays the user. A test calls Open(),
// works the page, reads the live settings through Edited(), and calls Finish() before it reads
// out_ or result_. A test that does not need the output may stop without Finish(); TearDown then
// closes the sheet.
class MODEL_SUITE(PaperPage) : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // A fatal assertion in the base set-up returns from that function alone, so without this check
    // the rest would run on a half-prepared fixture.
    if (HasFatalFailure()) return;
    // These are globals and outlive the fixture object, so what the previous test left in them has
    // to go before the next sheet opens.
    g_context = nullptr;
    g_plant = nullptr;
    g_changes = 0;
    // The library's resources are this program's.
    SetUiModuleHandle(GetModuleHandleW(nullptr));
    usb_ = AddPrinter(kPrinter, u"USB001");
    ASSERT_NE(usb_, nullptr);
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    three_ = host(std::u16string(folder) + u"\\3\\");
    fs::create_directories(three_);
    // The stub library is copied afresh for each test because the failure tests delete it from
    // this folder; overwriting also covers a copy left by an earlier test.
    fs::copy_file(PAPER_UTILITY_DLL, three_ / "ZPSOUUTL64A.dll", fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    // Still joinable when the test did not reach Finish(), either by design or after a failed
    // assertion. Destroying a joinable std::thread ends the whole program, so the sheet is
    // cancelled first to let the worker return and is then joined.
    if (worker_.joinable()) {
      if (sheet_ && IsWindow(sheet_.hwnd())) sheet_.Cancel();
      worker_.join();
    }
    // Cleared after the join, because the worker reads the hook and the module handle while the
    // sheet is up.
    g_plant = nullptr;
    SetUiModuleHandle(nullptr);
    // An injected failure that no call used up would otherwise hit a later test.
    winplat::ClearFaults();
    EntryTest::TearDown();
  }

  // The document sheet of the USB printer over a copy of `in` (the defaults when none), on a worker as
  // an application's thread runs it; returns once the paper page shows.
  void Open(DWORD extraMode = 0, const DEVMODE_BUFFER* in = nullptr) {
    // The buffers and the header are members, not locals, because the worker keeps using them
    // after Open() has returned. New ones for each call let a test open the sheet twice from a
    // known start.
    in_ = std::make_unique<DEVMODE_BUFFER>();
    if (in)
      *in_ = *in;
    else
      ASSERT_TRUE(BuildDefaultDevMode(in_.get(), usb_, kPrinter));
    // Starts with a recognisable fill, so a test can tell an output that was left alone from one
    // that was written.
    out_ = UntouchedBuffer();
    header_ = {};
    header_.cbSize = sizeof header_;
    header_.hPrinter = usb_;
    header_.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    header_.pdmIn = &in_->dm.dmPublic;
    header_.pdmOut = &out_->dm.dmPublic;
    header_.fMode = DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER | extraMode;
    worker_ = std::thread([this] { CommonPropertySheetUIW(nullptr, Forward, reinterpret_cast<LPARAM>(&header_), &result_); });
    sheet_ = testkit::Sheet::WaitFor(u"");
    ASSERT_TRUE(sheet_);
    ASSERT_EQ(sheet_.PageIndex(), 0);
    // Forward sets this on the worker while the sheet initialises; a null here means the driver
    // refused, and Edited() would have nothing to read through.
    ASSERT_NE(g_context, nullptr);
    g_sheetProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(sheet_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountChanges)));
    // Counting starts from zero with the page up, so what the sheet did while opening is not taken
    // for the user's change.
    g_changes = 0;
  }
  testkit::Dialog Page() const { return sheet_.Page(); }
  // The settings the pages are editing now, which are neither the caller's input nor its output.
  // Use it while the sheet is open; after Finish() read out_ instead.
  PRIVATE_DEVMODE& Edited() const { return g_context->devMode->dm; }

  void Finish(bool ok) {
    ASSERT_TRUE(ok ? sheet_.Ok() : sheet_.Cancel());
    // The join is what makes out_ and result_ readable here: the worker has finished writing them.
    // If the button press above fails, the function returns early and TearDown does the join.
    worker_.join();
  }

  // The status block the utility library answers with; without one the printer does not answer.
  void PlantAnswer(const std::vector<BYTE>& block) const {
    std::ofstream(three_ / "tape_answer.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  }
  // The library reads the missing file as a printer that does not answer, which is different from
  // an answer full of zeros.
  void PlantNoAnswer() const { fs::remove(three_ / "tape_answer.bin"); }
  // The calls the utility library took since the last look.
  std::vector<std::string> TakeCalls() const {
    std::vector<std::string> lines;
    std::ifstream in(three_ / "tape_calls.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Closed first, because Windows does not delete a file that is still open.
    in.close();
    fs::remove(three_ / "tape_calls.txt");
    return lines;
  }

  // The message box the page shows now, answered with OK; nullopt when none is open.
  static std::optional<winplat::ShownDialog> TakeBox() {
    for (const winplat::ShownDialog& d : winplat::OpenModalDialogs()) {
      if (d.kind != "messagebox") continue;
      testkit::Dialog box(d.hwnd);
      EXPECT_TRUE(box.Click(IDOK));
      EXPECT_TRUE(box.WaitClosed());
      // The record is returned by value and remains usable for checking text and caption after the
      // box itself has closed.
      return d;
    }
    return std::nullopt;
  }
  // Expects exactly one message box with this text and the printer's name as its caption.
  static void ExpectBox(std::u16string_view text, const std::string& what) {
    auto box = TakeBox();
    ASSERT_TRUE(box.has_value()) << what;
    EXPECT_EQ(box->text, text) << what;
    EXPECT_EQ(box->caption, kPrinter) << what;
    // TakeBox has closed the first box by now, so a second one found here would be a repeated
    // message.
    EXPECT_FALSE(TakeBox().has_value()) << what;
  }

  HANDLE usb_ = nullptr;
  fs::path three_;
  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::unique_ptr<DEVMODE_BUFFER> in_, out_;
  DOCUMENTPROPERTYHEADER header_{};
  DWORD result_ = 0;
  std::thread worker_;
  testkit::Sheet sheet_;
};

// With auto cut each continuous row holds 10600 tenths of a millimetre, shown as 1060 mm; without
// it, the tape's own length. Die-cut rows are outside the loop because auto cut does not apply to
// them.
void ExpectContinuousLengths(const PRIVATE_DEVMODE& dm, bool autoCut, const std::string& what) {
  for (int i = 0; i < kContinuousRows; ++i)
    EXPECT_EQ(dm.customLength[i], autoCut ? 10600 : kRowLength[i]) << what << " row " << i;
}

TEST_F(MODEL_SUITE(PaperPage), AutoCutRewritesEveryContinuousLengthAndLocksTheEdit) {
  Open();
  testkit::Dialog page = Page();
  EXPECT_EQ(page.Selection(kTapeList), kDefaultRow);
  EXPECT_TRUE(page.Checked(kAutoCut));
  EXPECT_EQ(page.Text(kLengthEdit), u"1060");
  EXPECT_FALSE(page.Enabled(kLengthEdit));
  EXPECT_EQ(page.Items(kTapeList).size(), std::size(kRowOf));
  EXPECT_EQ(page.Items(kMirror), (std::vector<std::u16string>{u"しない", u"する"}));

  ASSERT_TRUE(page.Check(kAutoCut, false));
  // Checks the whole table, not just the selected tape: the box rewrites rows the user has not
  // chosen too.
  ExpectContinuousLengths(Edited(), false, "unchecked");
  EXPECT_EQ(page.Text(kLengthEdit), u"420");
  EXPECT_TRUE(page.Enabled(kLengthEdit));
  EXPECT_GE(g_changes.load(), 1);

  ASSERT_TRUE(page.Check(kAutoCut, true));
  ExpectContinuousLengths(Edited(), true, "checked");
  EXPECT_EQ(page.Text(kLengthEdit), u"1060");
  EXPECT_FALSE(page.Enabled(kLengthEdit));
  Finish(true);
  EXPECT_EQ(out_->dm.autoCutAtEnd, 1);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperLength, 10600);
}

#if defined(ORBELL_MODEL_A)
TEST_F(MODEL_SUITE(PaperPage), ADieCutLabelTakesTheAutoCutAwayAndKeepsItsOwnLength) {
  Open();
  testkit::Dialog page = Page();
  ASSERT_TRUE(page.Select(kTapeList, Row(1560)));
  EXPECT_FALSE(page.Checked(kAutoCut));
  EXPECT_FALSE(page.Enabled(kAutoCut));
  EXPECT_FALSE(page.Enabled(kAutoCutNote));
  EXPECT_FALSE(page.Enabled(kLengthEdit));
  EXPECT_EQ(page.Text(kLengthEdit), u"9");  // (92 + 5) / 10
  // Taking auto cut away has the same effect as unchecking it by hand: the continuous rows go back
  // from 10600 to their own lengths although a label is selected.
  ExpectContinuousLengths(Edited(), false, "die-cut chosen");

  // The edit's 9 mm is below the range, but a label's length is its own: the page may be left.
  ASSERT_TRUE(sheet_.SelectPage(1));
  EXPECT_FALSE(TakeBox().has_value());
  EXPECT_EQ(Edited().customLength[Row(1560)], 92);
  EXPECT_EQ(Edited().dmPublic.dmPaperSize, 1560);
  EXPECT_EQ(Edited().dmPublic.dmPaperLength, 92);

  ASSERT_TRUE(sheet_.SelectPage(0));
  // Page() returns the page now showing, so the handle is fetched again after the sheet has moved
  // away and back.
  page = Page();
  ASSERT_TRUE(page.Select(kTapeList, Row(259)));
  EXPECT_TRUE(page.Enabled(kAutoCut));
  // Going back to a continuous tape makes the box available again but does not restore the check
  // that the label removed.
  EXPECT_FALSE(page.Checked(kAutoCut));
  EXPECT_TRUE(page.Enabled(kLengthEdit));
  EXPECT_EQ(page.Text(kLengthEdit), u"420");
  Finish(true);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperSize, 259);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperLength, 4200);
  EXPECT_EQ(out_->dm.autoCutAtEnd, 0);
}
#endif

// The accepted range is 10 to 3000 mm with both ends included, and the stored value is ten times
// the typed one: 75 becomes 750. The refused values come first on purpose, since their check
// expects the untouched 4200, which an accepted value would have replaced.
TEST_F(MODEL_SUITE(PaperPage), LeavingThePageChecksTheLengthOfAContinuousTape) {
  struct Case {
    const char16_t* typed;
    bool refused;
    INT32 stored;
  } const cases[] = {
      {u"5", true, 0}, {u"3001", true, 0}, {u"9", true, 0}, {u"10", false, 100}, {u"3000", false, 30000}, {u"75", false, 750},
  };
  Open();
  ASSERT_TRUE(Page().Check(kAutoCut, false));
  for (const Case& c : cases) {
    std::string what(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
    ASSERT_TRUE(Page().Type(kLengthEdit, c.typed)) << what;
    // True even when the page refuses to be left: it says that the request was made. The page
    // index and the message box below tell the outcome.
    ASSERT_TRUE(sheet_.SelectPage(1)) << what;
    if (c.refused) {
      ExpectBox(kLengthRefused, what);
      EXPECT_EQ(sheet_.PageIndex(), 0) << what;
      EXPECT_EQ(Edited().customLength[kDefaultRow], 4200) << what;
      continue;
    }
    EXPECT_FALSE(TakeBox().has_value()) << what;
    EXPECT_EQ(sheet_.PageIndex(), 1) << what;
    EXPECT_EQ(Edited().customLength[kDefaultRow], c.stored) << what;
    EXPECT_EQ(Edited().dmPublic.dmPaperLength, c.stored) << what;
    // Needed after an accepted length, which leaves page 1 showing; the next case types into page
    // 0 again.
    ASSERT_TRUE(sheet_.SelectPage(0)) << what;
  }
  Finish(true);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperLength, 750);
}

// A step past a limit stops at the limit: 2999 plus 3 shows 3000, and 11 minus 5 shows 10. A typed
// value below the range is pulled in as well, so 5 plus 1 gives 10 and not 6.
TEST_F(MODEL_SUITE(PaperPage), TheUpDownStepsTheEditWithinItsRange) {
  struct Case {
    const char16_t* typed;
    int steps;
    const char16_t* shown;
  } const cases[] = {
      {u"2999", 3, u"3000"}, {u"3000", -1, u"2999"}, {u"11", -5, u"10"}, {u"5", 1, u"10"}, {u"42", 2, u"44"},
  };
  Open();
  ASSERT_TRUE(Page().Check(kAutoCut, false));
  for (const Case& c : cases) {
    ASSERT_TRUE(Page().Type(kLengthEdit, c.typed));
    // Reset after typing, because the typed characters count as changes of their own.
    g_changes = 0;
    ASSERT_TRUE(Page().Spin(kLengthSpin, c.steps));
    EXPECT_EQ(Page().Text(kLengthEdit), c.shown) << c.steps;
    // One change per step, including steps that no longer move the value: 2999 with three steps up
    // counts 3 although the number rises by 1.
    EXPECT_EQ(g_changes.load(), std::abs(c.steps)) << c.steps;
  }
  ASSERT_TRUE(sheet_.SelectPage(1));
  EXPECT_EQ(Edited().customLength[kDefaultRow], 440);
}

// Each typed character is the user's change; the rewrite when the edit loses the focus is the page's.
TEST_F(MODEL_SUITE(PaperPage), LosingTheFocusNormalisesTheLengthWithoutAChange) {
  Open();
  ASSERT_TRUE(Page().Check(kAutoCut, false));
  g_changes = 0;
  ASSERT_TRUE(Page().Type(kLengthEdit, u"0042"));
  EXPECT_EQ(Page().Text(kLengthEdit), u"42");
  // Four typed characters make four changes. If the rewrite from 0042 to 42 were reported as well,
  // the count would be higher.
  EXPECT_EQ(g_changes.load(), 4);
}

TEST_F(MODEL_SUITE(PaperPage), ALabelApplicationsLengthStaysAsItSetIt) {
  // The marker makes the page treat the length as the application's. 1234 tenths of a millimetre
  // shows as 123, and the edit cannot be used even though auto cut is off.
  g_plant = [](PRIVATE_DEVMODE& dm) {
    dm.appMarker = kAppMarker;
    dm.autoCutAtEnd = 0;
    dm.dmPublic.dmPaperLength = 1234;
  };
  Open();
  testkit::Dialog page = Page();
  EXPECT_EQ(page.Text(kLengthEdit), u"123");
  for (int id : {kLengthEdit, 198, 256}) EXPECT_FALSE(page.Enabled(id)) << id;
  ASSERT_TRUE(page.Check(kAutoCut, true));
  ExpectContinuousLengths(Edited(), true, "the application's lengths");  // as the defaults left them
  ASSERT_TRUE(page.Select(kTapeList, Row(259)));
  Finish(true);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperSize, 259);
  // On OK the application's exact 1234 goes into the row of the tape chosen last, not the rounded
  // 1230 that the edit would give. The row of the default tape keeps its 10600.
  EXPECT_EQ(out_->dm.customLength[Row(259)], 1234);
  EXPECT_EQ(out_->dm.customLength[kDefaultRow], 10600);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperLength, 1234);
}

// A DEVMODE whose paper code is no tape of the model shows no tape; leaving the page keeps the code
// and touches no per-tape length (nor the application block before them).
TEST_F(MODEL_SUITE(PaperPage), APaperCodeWithoutATapeKeepsItsCodeAndCorruptsNothing) {
  g_plant = [](PRIVATE_DEVMODE& dm) {
    dm.dmPublic.dmPaperSize = 9999;
    // A known pattern in front of the length table: a write through row -1 would land just before
    // the table and break the pattern.
    std::memset(dm.appBlock, 0x5A, sizeof dm.appBlock);
  };
  Open();
  EXPECT_EQ(Page().Selection(kTapeList), -1);
  INT32 lengths[32];
  // Copied with the sheet open and before the change and OK, so the later comparison covers what
  // leaving the page writes.
  std::memcpy(lengths, Edited().customLength, sizeof lengths);
  ASSERT_TRUE(Page().Check(kPortrait));
  Finish(true);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperSize, 9999);
  EXPECT_EQ(out_->dm.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(std::memcmp(out_->dm.customLength, lengths, sizeof lengths), 0);
  for (size_t i = 0; i < sizeof out_->dm.appBlock; ++i) ASSERT_EQ(out_->dm.appBlock[i], 0x5A) << i;
}

TEST_F(MODEL_SUITE(PaperPage), OkWritesTheControlsBackAndCancelLeavesTheOutput) {
  // Cancel goes first and OK second with the same edits. Finish() joins the worker in both rounds,
  // which must happen before Open() may start another.
  for (bool ok : {false, true}) {
    Open();
    testkit::Dialog page = Page();
    ASSERT_TRUE(page.Check(kPortrait));
    ASSERT_TRUE(page.Select(kMirror, 1));
    ASSERT_TRUE(page.Check(kPriority));
    if constexpr (kModelA) {
      ASSERT_TRUE(page.Check(kWinder, false));
    }
    // The order counts: auto cut keeps the length edit disabled, and a typed length belongs to the
    // selected tape, so the box and the tape come before the typing.
    ASSERT_TRUE(page.Check(kAutoCut, false));
    ASSERT_TRUE(page.Select(kTapeList, Row(261)));
    ASSERT_TRUE(page.Type(kLengthEdit, u"75"));
    Finish(ok);
    if (!ok) {
      // The fill that UntouchedBuffer put there is still present, so Cancel wrote nothing to this
      // field.
      EXPECT_EQ(out_->dm.threshold, static_cast<INT32>(0xABABABAB));
      continue;
    }
    EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_OK));
    const PRIVATE_DEVMODE& dm = out_->dm;
    EXPECT_EQ(dm.dmPublic.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.mirrorIndex, 1);
    // Masked, because the field can hold other flags besides the paper one.
    EXPECT_EQ(dm.priorityFlags & kPriorityPaper, kPriorityPaper);
    EXPECT_EQ(dm.autoCutAtEnd, 0);
    EXPECT_EQ(dm.dmPublic.dmPaperSize, 261);
    EXPECT_EQ(dm.customLength[Row(261)], 750);
    EXPECT_EQ(dm.dmPublic.dmPaperLength, 750);
    EXPECT_EQ(dm.dmPublic.dmCopies, 1);
#if defined(ORBELL_MODEL_A)
    EXPECT_EQ(dm.reverseForWinder, 0);
#endif
  }
}

TEST_F(MODEL_SUITE(PaperPage), TheIconsFollowOrientationMirrorAndCopies) {
  auto in = std::make_unique<DEVMODE_BUFFER>();
  ASSERT_TRUE(BuildDefaultDevMode(in.get(), usb_, kPrinter));
  // The copy count arrives through the caller's DEVMODE. More than one copy chooses icon 165, or
  // 167 when mirrored; a single copy gives 164 and 166 in the next test.
  in->dm.dmPublic.dmCopies = 3;
  Open(0, in.get());
  testkit::Dialog page = Page();
  EXPECT_EQ(ShownIcon(page, 1091), 161);
  EXPECT_EQ(ShownIcon(page, 1092), 163);
  EXPECT_EQ(ShownIcon(page, 1093), 165);
  ASSERT_TRUE(page.Check(kPortrait));
  EXPECT_EQ(ShownIcon(page, 1092), 162);
  ASSERT_TRUE(page.Select(kMirror, 1));
  EXPECT_EQ(ShownIcon(page, 1093), 167);
  ASSERT_TRUE(page.Check(kLandscape));
  EXPECT_EQ(ShownIcon(page, 1092), 163);
  Finish(true);
  EXPECT_EQ(out_->dm.dmPublic.dmCopies, 3);
}

TEST_F(MODEL_SUITE(PaperPage), TheIconsOfOneCopy) {
  Open();
  EXPECT_EQ(ShownIcon(Page(), 1093), 164);
  ASSERT_TRUE(Page().Select(kMirror, 1));
  EXPECT_EQ(ShownIcon(Page(), 1093), 166);
}

TEST_F(MODEL_SUITE(PaperPage), DefaultsButtonRestoresThePaperSettingsUnlessShown) {
  Open();
  testkit::Dialog page = Page();
  // The page already shows the defaults, so the button must not mark the sheet as changed.
  ASSERT_TRUE(page.Click(kDefaults));
  EXPECT_EQ(g_changes.load(), 0);

  // Puts several settings off their defaults at once, so the checks below show that the button
  // restores the whole group.
  ASSERT_TRUE(page.Check(kPortrait));
  ASSERT_TRUE(page.Select(kMirror, 1));
  ASSERT_TRUE(page.Check(kAutoCut, false));
  ASSERT_TRUE(page.Select(kTapeList, Row(259)));
  if constexpr (kModelA) {
    ASSERT_TRUE(page.Check(kWinder, false));
  }
  // The edits above have counted already; from here the count belongs to the button alone.
  g_changes = 0;
  ASSERT_TRUE(page.Click(kDefaults));
  EXPECT_GE(g_changes.load(), 1);
  EXPECT_TRUE(page.Checked(kLandscape));
  EXPECT_EQ(page.Selection(kMirror), 0);
  EXPECT_TRUE(page.Checked(kAutoCut));
  EXPECT_EQ(page.Selection(kTapeList), kDefaultRow);
  EXPECT_EQ(page.Text(kLengthEdit), u"1060");
  if constexpr (kModelA) {
    EXPECT_TRUE(page.Checked(kWinder));
  }
  // Written at once, before the page is left.
  EXPECT_EQ(Edited().dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  ExpectContinuousLengths(Edited(), true, "defaults");

  // Only one thing off the defaults is enough.
  ASSERT_TRUE(page.Check(kPriority));
  g_changes = 0;
  ASSERT_TRUE(page.Click(kDefaults));
  EXPECT_GE(g_changes.load(), 1);
  EXPECT_FALSE(page.Checked(kPriority));
}

TEST_F(MODEL_SUITE(PaperPage), WithoutEditPermissionEveryControlIsDisabledYetOkWritesBack) {
  Open(DM_NOPERMISSION);
  testkit::Dialog page = Page();
  for (int id : {kTapeList, kTapeQuery, kLengthEdit, kLengthSpin, kAutoCut, kPortrait, kLandscape, kMirror, kPriority,
                 kAbout, kDefaults})
    EXPECT_FALSE(page.Enabled(id)) << id;
  Finish(true);
  // The disabled controls still hold the defaults, and OK writes them out: tape 262 with the
  // auto-cut length 10600.
  EXPECT_EQ(out_->dm.dmPublic.dmPaperSize, 262);
  EXPECT_EQ(out_->dm.dmPublic.dmPaperLength, 10600);
}

TEST_F(MODEL_SUITE(PaperPage), ThePriorityBoxIsForDocumentsOnly) {
  Open(DM_USER_DEFAULT);
  EXPECT_FALSE(Page().Enabled(kPriority));
  EXPECT_TRUE(Page().Enabled(kTapeList));
}

TEST_F(MODEL_SUITE(PaperPage), TheTapeDropDownIsAsWideAsItsLongestName) {
  Open();
  ASSERT_TRUE(Page().Select(kTapeList, Row(259)));  // opening the list widens it
  HWND list = Page().Item(kTapeList);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
  // The names are measured in the list's own font; with another font the widths would not be
  // comparable. A null answer means that the control uses the system font, which a new device
  // context has already.
  if (font) SelectObject(dc, font);
  LONG widest = 0;
  for (const std::u16string& name : Page().Items(kTapeList)) {
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent));
    widest = std::max(widest, extent.cx);
  }
  DeleteDC(dc);
  // Guards against an empty list, for which the width check below would hold without proving
  // anything.
  ASSERT_GT(widest, 0);
  RECT dropped{};
  // Asks for the rectangle of the opened list, which can be wider than the closed control. It may
  // exceed the longest name, so the test sets a lower bound only.
  SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_GE(dropped.right - dropped.left, widest);
}

TEST_F(MODEL_SUITE(PaperPage), HelpOnF1AndOnTheListedControls) {
  Open();
  ASSERT_NE(g_context, nullptr);
  const std::u16string helpFile = g_context->helpFile;
  auto tocCalls = [&] {
    int n = 0;
    // Requires the sheet's own help file as well as the contents command, so a call for another
    // file does not count.
    for (const auto& c : winplat::HtmlHelpCalls()) n += c.command == HH_DISPLAY_TOC && c.file == helpFile;
    return n;
  };
  winplat::ClearHtmlHelpCalls();
  ASSERT_TRUE(Page().Help());
  EXPECT_EQ(tocCalls(), 1);

  struct Case {
    const char* what;
    int control;
    bool menu, pick;
  } const cases[] = {
      {"the tape query, help picked", kTapeQuery, true, true},
      {"the length, menu dismissed", kLengthEdit, true, false},
      {"the unit, not listed", 256, false, false},
      {"the tape icon, not listed", 1091, false, false},
  };
  ASSERT_TRUE(Page().Check(kAutoCut, false));  // the length edit enabled
  for (const Case& c : cases) {
    winplat::ClearHtmlHelpCalls();
    // Clearing before each case lets the menu count be checked as plain 0 or 1.
    winplat::ClearTrackedMenus();
    // Clicks by position because the unit text and the icon are statics, which pass the mouse on
    // to the page.
    ASSERT_TRUE(Page().RightClickAt(Centre(Page().ScreenRect(c.control)))) << c.what;
    if (c.menu) {
      testkit::PopupMenu menu = testkit::PopupMenu::WaitFor();
      ASSERT_TRUE(menu) << c.what;
      EXPECT_EQ(menu.Items(), std::vector<std::u16string>{u"ヘルプ(&W)"}) << c.what;
      ASSERT_TRUE(c.pick ? menu.Pick(501) : menu.Dismiss()) << c.what;
    } else {
      EXPECT_TRUE(testkit::PopupMenu::NoneOpen()) << c.what;
    }
    EXPECT_EQ(winplat::TrackedMenus().size(), c.menu ? 1u : 0u) << c.what;
    EXPECT_EQ(tocCalls(), c.pick ? 1 : 0) << c.what;
  }
}

TEST_F(MODEL_SUITE(PaperPage), TheAboutButtonOpensTheAboutBox) {
  // The sheet stays open at the end of this test; TearDown cancels it and joins the worker.
  Open();
  ASSERT_TRUE(Page().Click(kAbout));
  testkit::Dialog about = testkit::Dialog::WaitFor(121);
  ASSERT_TRUE(about);
  ASSERT_TRUE(about.Click(IDOK));
  EXPECT_TRUE(about.WaitClosed());
}

// The block of a tape-width answer: error code, width code, kind, and the bytes some kinds add.
struct Tape {
  BYTE error, width, kind;
  // A table row may leave these out; they are then zero.
  BYTE flags = 0, subCode = 0;
  UINT32 mediaId = 0;
};

std::vector<BYTE> TapeBlock(const Tape& t) {
  std::vector<BYTE> b = Block();
  // The offsets are those at which the driver reads the answer. The media number takes bytes 59
  // and 60, which exist in the 78-byte block but not in the 24-byte one, hence the model check
  // below.
  b[2] = t.error, b[3] = t.width, b[4] = t.kind, b[8] = t.flags, b[21] = t.subCode;
  if (kModelA) Put16(b, 59, t.mediaId);
  return b;
}

TEST_F(MODEL_SUITE(PaperPage), TheLoadedTapeIsSelectedWhenTheModelKnowsIt) {
  // The same value as Row() gives for an unknown code; the check below turns it into the default
  // row before comparing.
  constexpr int kUnchanged = -1;
  struct Case {
    const char* what;
    Tape tape;
    int paperCode;  // kUnchanged: the list stays
  } const cases[] = {
      {"width 1", {0, 1, 0}, 259},
      {"width 11", {0, 11, 0}, 274},
      {"width 6", {0, 6, 0}, kModelA ? 264 : kUnchanged},
      {"width 6 not taken", {0, 6, 0, 0x80}, kUnchanged},
      {"width 12", {0, 12, 0}, kUnchanged},
      {"kind 16 width 5", {0, 5, 16}, 275},
      {"kind 16 width 1", {0, 1, 16}, 259},
      {"kind 17 width 5", {0, 5, 17}, 277},
      {"error 1", {1, 3, 0}, 261},
      {"error 21", {21, 3, 0}, 261},
      {"error 36", {36, 3, 0}, 261},
      {"error 48", {48, 3, 0}, 261},
      {"error 64", {64, 3, 0}, 261},
      {"error 69", {69, 3, 0}, 261},
      {"error 2", {2, 3, 0}, kUnchanged},
      {"error 70", {70, 3, 0}, kUnchanged},
      {"error 80", {80, 3, 0}, kModelA ? 261 : kUnchanged},
      {"error 89", {89, 3, 0}, kModelA ? 261 : kUnchanged},
      {"error 90", {90, 3, 0}, kUnchanged},
      {"error 94", {94, 3, 0}, kModelA ? 261 : kUnchanged},
      {"error 96", {96, 3, 0}, kModelA ? 261 : kUnchanged},
      {"error 97", {97, 3, 0}, kUnchanged},
#if defined(ORBELL_MODEL_A)
      {"width 81", {0, 81, 0}, 259},
      {"width 86", {0, 86, 0}, 264},
      {"width 86 with bit 7", {0, 86, 0, 0x80}, 264},
      {"width 7", {0, 7, 0}, 309},
      {"width 91", {0, 91, 0}, 274},
      {"kind 16 width 18", {0, 18, 16}, 276},
      {"kind 17 width 6", {0, 6, 17}, 264},
      {"kind 99 sub-code 142", {0, 5, 99, 0, 142}, 1561},
      {"kind 99 sub-code 158", {0, 5, 99, 0, 158}, 1560},
      {"kind 99 other sub-code", {0, 5, 99, 0, 1}, 263},
      {"kind 102 sub-code 174", {0, 0, 102, 0, 174}, 1661},
      {"kind 102 sub-code 190", {0, 0, 102, 0, 190}, 1660},
      {"kind 151 media 700", {0, 0, 151, 0, 0, 700}, 1561},
      {"kind 151 media 701", {0, 0, 151, 0, 0, 701}, 1661},
      {"kind 151 other media", {0, 0, 151, 0, 0, 702}, kUnchanged},
#else
      {"width 81", {0, 81, 0}, kUnchanged},
      {"width 7", {0, 7, 0}, kUnchanged},
      {"width 17", {0, 17, 0}, 275},
      {"kind 99 (no such label here)", {0, 5, 99, 0, 5}, kUnchanged},
      {"kind 102 (no such label here)", {0, 5, 102, 0, 220}, kUnchanged},
#endif
  };
  Open();
  TakeCalls();
  for (const Case& c : cases) {
    // Starts every case from the default tape, so a result left by the case before cannot pass for
    // this one. No case expects 262, so a tape that was recognised must move the list.
    ASSERT_TRUE(Page().Select(kTapeList, kDefaultRow)) << c.what;
    PlantAnswer(TapeBlock(c.tape));
    ASSERT_TRUE(Page().Click(kTapeQuery)) << c.what;
    EXPECT_FALSE(TakeBox().has_value()) << c.what;
    EXPECT_EQ(Page().Selection(kTapeList), c.paperCode == kUnchanged ? kDefaultRow : Row(c.paperCode)) << c.what;
    auto calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    // The model decides which export is called and with what block size. The last number on model
    // A tells the two queries apart: 0 asks for the width, 1 for the remaining tape.
    EXPECT_EQ(calls[0], kModelA ? "GetTapeWidth3W Tape Printer 78 0" : "GetTapeWidth2W Tape Printer 24") << c.what;
  }
}

// The tape already chosen changes nothing: no tape change, no mark of a change.
TEST_F(MODEL_SUITE(PaperPage), ALoadedTapeThatIsChosenAlreadyChangesNothing) {
  Open();
  // With auto cut off the edit shows the tape's own 420; with it on, each continuous tape shows
  // 1060 and the tape change could not be seen there.
  ASSERT_TRUE(Page().Check(kAutoCut, false));
  PlantAnswer(TapeBlock({0, 1, 0}));
  g_changes = 0;
  ASSERT_TRUE(Page().Click(kTapeQuery));
  EXPECT_EQ(Page().Selection(kTapeList), Row(259));
  EXPECT_EQ(Page().Text(kLengthEdit), u"420");
  EXPECT_GE(g_changes.load(), 1);

  g_changes = 0;
  // Zeroed by hand because the earlier steps may have set it; it stays zero only if the second
  // query runs no tape-change handling.
  g_context->lengthEdited = 0;
  ASSERT_TRUE(Page().Click(kTapeQuery));
  EXPECT_EQ(g_changes.load(), 0);
  EXPECT_EQ(g_context->lengthEdited, 0);
}

// A printer on a port that takes no device query is not asked, whichever query.
TEST_F(MODEL_SUITE(PaperPage), APortWithoutDeviceQueriesIsNotAsked) {
  DWORD needed = 0;
  // The first call has no buffer and is expected to fail; it is made for the size it returns.
  GetPrinterW(usb_, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterW(usb_, 2, info.data(), needed, &needed));
  // Only the pointer inside the structure is replaced. It refers to a literal, which outlives the
  // SetPrinterW call that follows.
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPortName = const_cast<LPWSTR>(u"FILE:");
  ASSERT_TRUE(SetPrinterW(usb_, 2, info.data(), 0)) << GetLastError();
  constexpr char16_t kRefused[] = u"接続先ポートが「FILE:」に設定されています。\n専用ポートに設定してから処理を行ってください。";
  Open();
  // A usable answer is waiting, so if the printer were asked after all, the list would move to 259
  // and the log would hold a call.
  PlantAnswer(TapeBlock({0, 1, 0}));
  ASSERT_TRUE(Page().Click(kTapeQuery));
  ExpectBox(kRefused, "tape width");
  EXPECT_EQ(Page().Selection(kTapeList), kDefaultRow);
  if constexpr (kModelA) {
    ASSERT_TRUE(Page().Click(kRemainingQuery));
    ExpectBox(kRefused, "remaining tape");
  }
  EXPECT_TRUE(TakeCalls().empty());
}

// One message covers three different failures: the printer is silent, the export is missing, or
// the library is missing. The first leaves one call in the log; the other two must leave none,
// which the last check covers for both.
TEST_F(MODEL_SUITE(PaperPage), ATapeQueryThatFailsSaysSoAndLeavesTheList) {
  std::u16string message = std::u16string(kTapeUnread) + kCheckList;
  Open();
  PlantNoAnswer();
  ASSERT_TRUE(Page().Click(kTapeQuery));
  ExpectBox(message, "no answer");
  EXPECT_EQ(Page().Selection(kTapeList), kDefaultRow);
  EXPECT_EQ(TakeCalls().size(), 1u);

  // A good answer is in place for the next two steps, so the message can come only from the
  // missing export or library.
  PlantAnswer(TapeBlock({0, 1, 0}));
  winplat::FailNext("GetProcAddress", ERROR_PROC_NOT_FOUND);
  ASSERT_TRUE(Page().Click(kTapeQuery));
  ExpectBox(message, "no export");
  EXPECT_EQ(Page().Selection(kTapeList), kDefaultRow);

  // Windows does not delete a library that is still loaded, so this step also relies on the
  // earlier queries having released it.
  fs::remove(three_ / "ZPSOUUTL64A.dll");
  ASSERT_TRUE(Page().Click(kTapeQuery));
  ExpectBox(message, "no library");
  EXPECT_EQ(Page().Selection(kTapeList), kDefaultRow);
  EXPECT_TRUE(TakeCalls().empty());
}

#if defined(ORBELL_MODEL_A)
struct Remaining {
  BYTE present = 1, kind = 0;
  UINT32 total = 0, second = 0, used = 0;
};

std::vector<BYTE> RemainingBlock(const Remaining& r) {
  std::vector<BYTE> b = Block();
  b[4] = r.kind, b[33] = r.present;
  // Byte 33 says whether the amounts follow. Kind 151 has two 16-bit values at 46 and 48; other
  // kinds have three 32-bit values at 34, 38 and 42. For kind 151 the second amount is not stored.
  if (r.kind == 151) {
    Put16(b, 46, r.total);
    Put16(b, 48, r.used);
  } else {
    Put32(b, 34, r.total);
    Put32(b, 38, r.second);
    Put32(b, 42, r.used);
  }
  return b;
}

// The percentage is used times 100 divided by the total, rounded down. Below 95 gives message 601,
// 95 to 99 gives 602, 100 to 104 gives 603 and from 105 on 604: 190 of 200 is 95 and so 602. With
// no amounts or a zero total nothing is shown.
TEST_F(MODEL_SUITE(PaperPage), TheRemainingTapeIsToldByThePercentUsed) {
  constexpr int kNothing = 0;
  struct Case {
    const char* what;
    Remaining block;
    int message;  // 601..604, or kNothing
  } const cases[] = {
      {"94 %", {1, 0, 10000, 0, 9400}, 601},
      {"95 %", {1, 0, 10000, 0, 9500}, 602},
      {"99 %", {1, 0, 10000, 0, 9900}, 602},
      {"100 %", {1, 0, 10000, 0, 10000}, 603},
      {"104 %", {1, 0, 10000, 0, 10400}, 603},
      {"105 %", {1, 0, 10000, 0, 10500}, 604},
      {"nothing follows", {0, 0, 10000, 0, 10500}, kNothing},
      {"no totals", {1, 0, 0, 0, 500}, kNothing},
      // 1000 x 254 / 10 = 25400; 25146 x 100 / 25400 = 99
      {"second unit 99 %", {1, 0, 0, 1000, 25146}, 602},
      // 17000000 x 254 / 10 = 431800000; 410210000 x 100 / 431800000 = 95 (beyond 32 bits on the way)
      {"second unit large", {1, 0, 0, 17000000, 410210000}, 602},
      // 4294967295 x 100 / 4294967295 = 100
      {"largest lengths", {1, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF}, 603},
      {"cartridge 95 %", {1, 151, 200, 0, 190}, 602},
      {"cartridge without total", {1, 151, 0, 0, 190}, kNothing},
  };
  Open();
  TakeCalls();
  for (const Case& c : cases) {
    PlantAnswer(RemainingBlock(c.block));
    ASSERT_TRUE(Page().Click(kRemainingQuery)) << c.what;
    if (c.message == kNothing)
      EXPECT_FALSE(TakeBox().has_value()) << c.what;
    else
      ExpectBox(kRemainingText[c.message - 601], c.what);
    // The printer is asked exactly once in the silent cases too, so a missing message is the
    // page's decision and not a skipped query.
    auto calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0], "GetTapeWidth3W Tape Printer 78 1") << c.what;
  }
}

// One message, and no call, when the library or its export is missing or the printer does not answer.
TEST_F(MODEL_SUITE(PaperPage), ARemainingTapeQueryThatFailsSaysSoOnce) {
  std::u16string message = std::u16string(kRemainingUnread) + kCheckList;
  Open();
  PlantNoAnswer();
  ASSERT_TRUE(Page().Click(kRemainingQuery));
  ExpectBox(message, "no answer");
  EXPECT_EQ(TakeCalls().size(), 1u);

  // This block alone would bring up message 601 for 94 %, so the failure text proves that the
  // answer was not reached.
  PlantAnswer(RemainingBlock({1, 0, 10000, 0, 9400}));
  winplat::FailNext("GetProcAddress", ERROR_PROC_NOT_FOUND);
  ASSERT_TRUE(Page().Click(kRemainingQuery));
  ExpectBox(message, "no export");

  fs::remove(three_ / "ZPSOUUTL64A.dll");
  ASSERT_TRUE(Page().Click(kRemainingQuery));
  ExpectBox(message, "no library");
  EXPECT_TRUE(TakeCalls().empty());
}
#endif

// Where the controls sit, in dialog units: model B's page is shorter and its lower controls move up.
TEST_F(MODEL_SUITE(PaperPage), TheControlsSitWhereTheModelPutsThem) {
  struct Place {
    int id;
    // One rectangle per model. On model B the tape list and its button stay put, the controls
    // below them move up by 20 units, and the two buttons at the foot by 32.
    RECT a, b;  // x, y, width, height
  } const places[] = {
      {185, {18, 11, 275, 116}, {18, 11, 275, 96}},   {198, {25, 108, 40, 8}, {25, 88, 40, 8}},
      {199, {67, 106, 43, 12}, {67, 86, 43, 12}},   {1098, {144, 100, 126, 12}, {144, 80, 126, 12}},
      {182, {177, 27, 98, 70}, {177, 27, 98, 70}},   {183, {203, 52, 68, 14}, {203, 52, 68, 14}},
      {196, {18, 134, 275, 44}, {18, 114, 275, 44}}, {188, {215, 153, 36, 10}, {215, 133, 36, 10}},
      {190, {223, 206, 43, 54}, {223, 186, 43, 54}}, {1130, {164, 222, 94, 14}, {164, 202, 94, 14}},
      {194, {141, 292, 65, 14}, {141, 260, 65, 14}}, {195, {226, 292, 65, 14}, {226, 260, 65, 14}},
      {1092, {42, 144, 18, 21}, {42, 124, 18, 21}},  {1093, {42, 196, 18, 21}, {42, 176, 18, 21}},
  };
  Open();
  HWND page = Page().hwnd();
  for (const Place& p : places) {
    RECT want = kModelA ? p.a : p.b;
    // Scales left and right by the horizontal unit, top and bottom by the vertical one. That is
    // why a width kept in right and a height kept in bottom convert correctly.
    ASSERT_TRUE(MapDialogRect(page, &want));
    HWND control = GetDlgItem(page, p.id);
    ASSERT_NE(control, nullptr) << p.id;
    RECT got{};
    GetWindowRect(control, &got);
    // Two points make up the rectangle: both corners go from screen to page coordinates, so they
    // can be compared with the converted values.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, want.left) << p.id;
    EXPECT_EQ(got.top, want.top) << p.id;
    if (p.id == 1092 || p.id == 1093) continue;  // an icon static takes the icon's size
    EXPECT_EQ(got.right - got.left, want.right) << p.id;
    EXPECT_EQ(got.bottom - got.top, want.bottom) << p.id;
  }
}

TEST_F(MODEL_SUITE(PaperPage), TheTemplateHoldsTheModelsControls) {
  // Reads the template from the resources without opening a page, so styles are seen as declared
  // and not as the page changed them.
  auto items = winplat::DialogTemplateItems(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
  auto find = [&](DWORD id) -> const winplat::DialogItem* {
    for (const auto& i : items)
      if (i.id == id) return &i;
    return nullptr;
  };
  // These four belong to model A: each must be there on that model and be absent on the other.
  for (DWORD id : {1135u, 1136u, 1159u, 1160u}) EXPECT_EQ(find(id) != nullptr, kModelA) << id;
  struct Expected {
    DWORD id;
    const char16_t* cls;
    const char16_t* text;
    // Bits that must all be present, and bits that must all be absent. The length spin, 200, must
    // lack UDS_SETBUDDYINT: with it the up-down control would write the number into its edit by
    // itself.
    DWORD set, clear;
  } const expected[] = {
      {200, u"msctls_updown32", u"Spin1", UDS_ALIGNRIGHT | UDS_ARROWKEYS, UDS_SETBUDDYINT},
      {193, u"msctls_updown32", u"Spin1", UDS_SETBUDDYINT | WS_DISABLED, WS_VISIBLE},
      {192, u"Edit", u"", WS_DISABLED, WS_VISIBLE},
      {191, u"Static", u"DUMMY", WS_DISABLED, WS_VISIBLE},
      {182, u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_SORT, 0},
      {190, u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_SORT, 0},
      {1098, u"Button", u"テープを末端で自動的にカットする(&T)", BS_AUTOCHECKBOX, 0},
      {187, u"Button", u"縦（&P）", BS_AUTORADIOBUTTON, 0},
      {183, u"Button", u"テープ幅取得（&S）", 0, 0},
      {195, u"Button", u"標準に戻す（&D）", 0, 0},
      {1091, u"Static", u"#161", SS_ICON, 0},
  };
  for (const Expected& e : expected) {
    const winplat::DialogItem* i = find(e.id);
    ASSERT_NE(i, nullptr) << e.id;
    EXPECT_EQ(i->cls, e.cls) << e.id;
    EXPECT_EQ(i->text, e.text) << e.id;
    // Compared with the full mask, because styles such as CBS_DROPDOWNLIST span two bits and a
    // non-zero test would accept one of them.
    EXPECT_EQ(i->style & e.set, e.set) << e.id;
    EXPECT_EQ(i->style & e.clear, 0u) << e.id;
  }
}

}  // namespace
}  // namespace uitest
