// The graphics page in the real document sheet, worked by the scripted user: what it shows of the
// DEVMODE, how the dithering choice enables the threshold and changes the sample, what sliding, the
// defaults button and OK or Cancel leave in the caller's DEVMODE.
#include <commctrl.h>
#include <compstui.h>
#include <htmlhelp.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <wingdi.h>
#include <winplat/compstui_control.h>
#include <winplat/help_control.h>
#include <winplat/propsheet_control.h>
#include <winplat/ui_picture_control.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/ui/ui_context.h"
#include "entry_fixture.h"
#include "testkit/scripted_sheet.h"

namespace uitest {
namespace {

// Zero-based index of the page in the sheet; the tab caption is read at the same index.
constexpr int kGraphicsPage = 1;
constexpr int kResolutionListId = 202;  // a drop-down list is as high as its field, not its list
constexpr DWORD kPromptCopy = DM_PROMPT | DM_MODIFY | DM_COPY;
constexpr const char16_t* kResolutionName = kModelA ? u"300 dpi" : u"360 dpi";
constexpr short kDpi = kModelA ? 300 : 360;
constexpr int kThresholdControls[] = {209, 210, 211, 212, 213, 214};
// Bitmap resources in the order of the radio buttons: 205 goes with 151, 206 with 152, 207 with
// 153 and 208 with 154.
constexpr int kSamples[] = {151, 152, 153, 154};

// The density as each model writes it.
std::u16string DensityText(int density) {
  // One digit is enough for the slider's -3 to 3; a density beyond 9 either way would give a wrong
  // character. For 3 the result is "+3" on model A and "3" on the other, for 0 "±0" and "0", for
  // -2 "-2" on both.
  std::u16string n = std::u16string(1, char16_t(u'0' + (density < 0 ? -density : density)));
  if (density < 0) return u"-" + n;
  if (!kModelA) return n;
  return (density > 0 ? u"+" : u"±") + n;
}

std::u16string Number(int n) {
  std::u16string s;
  for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
  return s;
}

// The run's callback and the context it built; the sheet's own procedure and the changes it was told.
PFNPROPSHEETUI g_target = nullptr;
// Globals, because Forward and CountingFrame are plain callbacks without access to the fixture.
// Forward writes this one on the worker thread, and the tests use it once the sheet is showing.
UI_CONTEXT* g_context = nullptr;
WNDPROC g_frameProc = nullptr;
// Atomic, since the sheet's thread counts up while the test thread reads and resets it.
std::atomic<int> g_changes{0};

// Calls the target before looking at the reason: UserData holds the context only after INIT has
// been answered with a positive value, and the release is reported only after the target has
// handled DESTROY.
LONG CALLBACK Forward(PPROPSHEETUI_INFO info, LPARAM lp) {
  LONG answer = g_target(info, lp);
  if (info && info->Reason == PROPSHEETUI_REASON_INIT && answer > 0) g_context = reinterpret_cast<UI_CONTEXT*>(info->UserData);
  if (info && info->Reason == PROPSHEETUI_REASON_DESTROY) winplat::SheetContextReleased();
  return answer;
}

// Runs on the sheet's thread. Each message still goes on to the original procedure, so counting
// does not change how the sheet behaves.
LRESULT CALLBACK CountingFrame(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == PSM_CHANGED) ++g_changes;
  return CallWindowProcW(g_frameProc, h, msg, wp, lp);
}

// The colour adjustment of fresh defaults, and one a user chose in the halftoning dialog.
constexpr DEVMODE_COLOR_ADJUSTMENT kDefaultAdjustment{24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
// Differs from the defaults in every field after the first two, so a byte comparison tells whether
// the adjustment was kept or reset.
constexpr DEVMODE_COLOR_ADJUSTMENT kChosenAdjustment{24, 0, 2, 20000, 15000, 9000, 500, 9500, -20, 30, -40, 50};

// The sheet runs modally on worker_ while the test thread works it. Each Open needs a Close before
// the next one, because assigning to a std::thread that is still joinable ends the process. out_
// is rewritten by OK, so tests that open the sheet repeatedly refill it first where untouched
// bytes matter.
class MODEL_SUITE(GraphicsPage) : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    winplat::ClearPropertySheetCalls();
    g_context = nullptr;
    g_changes = 0;
    out_ = UntouchedBuffer();
  }
  void TearDown() override {
    // A test stopped by a failed ASSERT has not reached Close, and destroying a joinable thread
    // would end the process. The worker also uses header_ and out_, which must outlive it.
    if (worker_.joinable()) worker_.join();
    winplat::ClearPropertySheetCalls();
    EntryTest::TearDown();
  }

  // The caller's DEVMODE: the printer's defaults with the graphics settings given.
  std::unique_ptr<DEVMODE_BUFFER> Input(INT32 dither, INT32 threshold, INT32 density, bool priority = false) const {
    // The mark in the threshold is overwritten below; what remains of MarkedDevMode are the
    // printer's defaults.
    auto b = MarkedDevMode();
    b->dm.ditherId = dither;
    b->dm.threshold = threshold;
    b->dm.density = density;
    if (priority) b->dm.priorityFlags |= kPriorityGraphics;
    return b;
  }

  // The printer's own DEVMODE, trusted because "Private DevMode" is there.
  void StoreForPrinter(const DEVMODE_BUFFER& dm) {
    DWORD needed = 0;
    // The first call has no buffer and only asks for the size; the second fills a block of exactly
    // that size.
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed)) << GetLastError();
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    // Only the pointer in the copied block is redirected, so the caller's buffer has to live until
    // SetPrinterW returns.
    pi->pDevMode = const_cast<DEVMODEW*>(&dm.dm.dmPublic);
    // A null descriptor tells SetPrinterW to leave the printer's security as it is.
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer_, 2, info.data(), 0)) << GetLastError();
    BYTE value[4] = {};
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"), REG_BINARY, value, 4), DWORD{ERROR_SUCCESS});
  }

  // Opens the document sheet over `in` (none: the printer's own DEVMODE) and shows the graphics page;
  // `before` runs on the context while the sheet shows its first page, before the graphics page exists.
  testkit::Dialog Open(const DEVMODE_BUFFER* in, DWORD fMode, void (*before)(UI_CONTEXT*) = nullptr) {
    header_ = DOCUMENTPROPERTYHEADER{};
    header_.cbSize = sizeof header_;
    header_.hPrinter = printer_;
    header_.pszPrinterName = name_.data();
    header_.pdmIn = in ? const_cast<DEVMODEW*>(&in->dm.dmPublic) : nullptr;
    header_.pdmOut = &out_->dm.dmPublic;
    header_.fMode = fMode;
    // Set before the thread starts, because the library may call Forward as soon as the worker
    // runs.
    g_target = DrvDocumentPropertySheets;
    worker_ = std::thread([this] {
      answer_ = CommonPropertySheetUIW(nullptr, Forward, reinterpret_cast<LPARAM>(&header_), &result_);
    });
    sheet_ = testkit::Sheet::WaitFor(u"");
    if (!sheet_) return testkit::Dialog();
    // Replacing the window procedure from the test thread works because the sheet belongs to the
    // same process; the returned old procedure is what CountingFrame forwards to.
    g_frameProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(sheet_.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingFrame)));
    // The page reads the DEVMODE when it is created, which happens on its first selection, so a
    // value planted after SelectPage would not show.
    if (before && g_context) before(g_context);
    EXPECT_TRUE(sheet_.SelectPage(kGraphicsPage));
    // Drops whatever was reported while the page was being created, so that tests count only the
    // changes they cause themselves.
    g_changes = 0;
    return sheet_.Page();
  }
  // Closes the sheet with OK or Cancel and waits for the caller's call to return.
  void Close(bool ok) {
    EXPECT_TRUE(ok ? sheet_.Ok() : sheet_.Cancel());
    // The join must come before result_ and out_ are read: the worker writes them, and they are
    // final only when its call has returned.
    worker_.join();
    EXPECT_EQ(result_, static_cast<DWORD>(ok ? CPSUI_OK : CPSUI_CANCEL));
    EXPECT_TRUE(winplat::LateSheetCalls().empty());
  }

  // The control belongs to another thread, so the message is sent with a five-second limit; if it
  // expires, pos stays 0.
  static int Position(const testkit::Dialog& page, int trackbar) {
    DWORD_PTR pos = 0;
    SendMessageTimeoutW(page.Item(trackbar), TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &pos);
    // The position comes back as an unsigned number. Going through the signed LRESULT keeps a
    // density of -2 at -2.
    return static_cast<int>(static_cast<LRESULT>(pos));
  }

  // The sample bitmap whose pixels control 204 shows at its top-left corner; 0 for none, or more than one.
  static int ShownSample(const testkit::Dialog& page) {
    auto pic = winplat::DrawWindowPicture(page.Item(204));
    if (!pic) return 0;
    int found = 0;
    // The search goes on after a match, so that a picture fitting two samples gives 0 instead of
    // the first one found.
    for (int id : kSamples) {
      if (!SamePixels(*pic, id)) continue;
      if (found) return 0;
      found = id;
    }
    return found;
  }
  static bool SamePixels(const winplat::WindowPicture& pic, int id) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    BITMAP size{};
    if (!bitmap || GetObjectW(bitmap, sizeof size, &size) != sizeof size) return false;
    // The picture may be larger than the bitmap but not smaller, since the loops below read pic at
    // each of the bitmap's pixels.
    bool same = size.bmWidth <= pic.width && size.bmHeight <= pic.height;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; same && y < size.bmHeight; ++y)
      for (int x = 0; same && x < size.bmWidth; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        // A COLORREF keeps red in its lowest byte, while pic.at has it in the third. Pure red is
        // 0x0000FF here and becomes 0xFF0000 for the comparison.
        same = pic.at(x, y) == ((uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c));
      }
    // The bitmap has to leave the device context first, because DeleteObject fails on a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return same;
  }
  static void ExpectThresholdEnabled(const testkit::Dialog& page, bool enabled) {
    for (int id : kThresholdControls) EXPECT_EQ(page.Enabled(id), enabled) << id;
  }

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::unique_ptr<DEVMODE_BUFFER> out_;
  DOCUMENTPROPERTYHEADER header_{};
  testkit::Sheet sheet_;
  std::thread worker_;
  LONG answer_ = 0;
  DWORD result_ = 0;
};

// The four cases take each dithering once, with the threshold at both ends of its range (0 and
// 255) and densities of either sign and zero. Only 208 may enable the threshold controls.
TEST_F(MODEL_SUITE(GraphicsPage), ShowsTheDevModesSettingsAndTheSampleOfItsDithering) {
  struct Case {
    INT32 dither, threshold, density;
    bool priority;
    int sample;
    const char16_t* densityA;
    const char16_t* densityB;
  } const cases[] = {
      {206, 0, -2, false, 152, u"-2", u"-2"},
      {205, 128, 0, true, 151, u"±0", u"0"},
      {207, 255, 3, false, 153, u"+3", u"3"},
      {208, 77, 1, true, 154, u"+1", u"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dither);
    auto in = Input(c.dither, c.threshold, c.density, c.priority);
    testkit::Dialog page = Open(in.get(), kPromptCopy);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Items(202), std::vector<std::u16string>{kResolutionName});
    EXPECT_EQ(page.Selection(202), 0);
    for (int id = 205; id <= 208; ++id) EXPECT_EQ(page.Checked(id), id == c.dither) << id;
    EXPECT_EQ(Position(page, 211), c.threshold);
    EXPECT_EQ(page.Text(214), Number(c.threshold));
    EXPECT_EQ(Position(page, 217), c.density);
    EXPECT_EQ(page.Text(220), kModelA ? c.densityA : c.densityB);
    ExpectThresholdEnabled(page, c.dither == 208);
    EXPECT_EQ(ShownSample(page), c.sample);
    EXPECT_EQ(page.Visible(1130), !kModelA);
    // The box carries the setting on both models, even where the line above expects it to be
    // hidden.
    EXPECT_EQ(page.Checked(1130), c.priority);
    EXPECT_TRUE(page.Enabled(195));
    Close(false);
  }
}

// Each step picks a button other than the current one, starting from 205, so each click is a real
// change. 208 is entered twice, to show that the threshold controls come back after having been
// disabled.
TEST_F(MODEL_SUITE(GraphicsPage), EachDitheringChoiceSetsTheThresholdControlsAndTheSampleAtOnce) {
  auto in = Input(205, 128, 0);
  testkit::Dialog page = Open(in.get(), kPromptCopy);
  ASSERT_TRUE(page);
  ExpectThresholdEnabled(page, false);
  struct Step {
    int radio;
    bool threshold;
    int sample;
  } const steps[] = {{208, true, 154}, {207, false, 153}, {208, true, 154}, {206, false, 152}, {205, false, 151}, {207, false, 153}};
  int changes = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.radio);
    ASSERT_TRUE(page.Click(s.radio));
    ExpectThresholdEnabled(page, s.threshold);
    EXPECT_EQ(ShownSample(page), s.sample);
    // Exactly one more notification per click: neither a missing one nor a repeated one passes.
    EXPECT_EQ(g_changes, ++changes);
  }
  Close(true);
  EXPECT_EQ(out_->dm.ditherId, 207);
}

// Slides both trackbars to their ends, then leaves by OK in one round and by Cancel in the other,
// with a fresh output block each time so the first round's result cannot pass for the second's.
TEST_F(MODEL_SUITE(GraphicsPage), SlidingShowsTheValueMarksTheSheetAndOkWritesItWhileCancelLeavesTheOutput) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    out_ = UntouchedBuffer();
    auto in = Input(208, 128, 0);
    testkit::Dialog page = Open(in.get(), kPromptCopy);
    ASSERT_TRUE(page);
    struct Slide {
      int trackbar, pos, text;
    } const slides[] = {{211, 255, 214}, {211, 0, 214}, {217, -2, 220}, {217, 0, 220}, {217, 3, 220}, {217, -3, 220}};
    // Each slide moves away from where the trackbar stands (128 to 255 to 0, and 0 to -2 to 0 to 3
    // to -3), so a notification is due each time. A drag may send several, hence the test for more
    // than zero.
    for (const Slide& s : slides) {
      g_changes = 0;
      ASSERT_TRUE(page.Slide(s.trackbar, s.pos));
      EXPECT_EQ(Position(page, s.trackbar), s.pos);
      EXPECT_EQ(page.Text(s.text), s.trackbar == 211 ? Number(s.pos) : DensityText(s.pos));
      EXPECT_GT(g_changes, 0) << s.trackbar << " to " << s.pos;
    }
    // A middle position may lie between two pixels of the channel: the text follows where it landed.
    ASSERT_TRUE(page.Slide(211, 200));
    int threshold = Position(page, 211);
    EXPECT_NEAR(threshold, 200, 2);
    EXPECT_EQ(page.Text(214), Number(threshold));
    // The check box is hidden on model A and cannot be clicked there, so the priority flag is
    // expected to stay clear on that model.
    if (!kModelA) {
      ASSERT_TRUE(page.Check(1130));
    }
    Close(ok);
    if (!ok) {
      // Four bytes of kUntouched read as one INT32: the threshold was not written.
      EXPECT_EQ(out_->dm.threshold, static_cast<INT32>(0xABABABAB));
      continue;
    }
    EXPECT_EQ(out_->dm.resolutionIndex, 0);
    EXPECT_EQ(out_->dm.ditherId, 208);
    EXPECT_EQ(out_->dm.threshold, threshold);
    // The last slide of the density trackbar went to -3.
    EXPECT_EQ(out_->dm.density, -3);
    EXPECT_EQ((out_->dm.priorityFlags & kPriorityGraphics) != 0, !kModelA);
    EXPECT_EQ(out_->dm.dmPublic.dmPrintQuality, kDpi);
  }
}

// The settings come from the printer's own DEVMODE. Each case but the first departs from the
// defaults in one setting, and that alone must be enough for the button to reset the page.
TEST_F(MODEL_SUITE(GraphicsPage), TheDefaultsButtonResetsEverythingUnlessThePageShowsTheDefaults) {
  struct Case {
    const char* what;
    void (*change)(PRIVATE_DEVMODE&);
    bool resets;
  } const cases[] = {
      {"defaults", [](PRIVATE_DEVMODE&) {}, false},
      {"threshold", [](PRIVATE_DEVMODE& dm) { dm.threshold = 90; }, true},
      {"line art", [](PRIVATE_DEVMODE& dm) { dm.ditherId = 207; }, true},
      {"density", [](PRIVATE_DEVMODE& dm) { dm.density = -1; }, true},
      {"priority", [](PRIVATE_DEVMODE& dm) { dm.priorityFlags |= kPriorityGraphics; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out_ = UntouchedBuffer();
    auto stored = MarkedDevMode();
    // MarkedDevMode leaves 7 here, which would itself count as a departure and make the "defaults"
    // case reset.
    stored->dm.threshold = 128;
    // The page does not show the colour adjustment, so it reveals whether the button really reset
    // the DEVMODE or left it alone, even when the controls look the same.
    stored->dm.colorAdjustment = kChosenAdjustment;
    c.change(stored->dm);
    StoreForPrinter(*stored);
    testkit::Dialog page = Open(nullptr, kPromptCopy);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page.Click(195));
    // A reset reports a single change although it may alter several controls; with the defaults
    // already showing, the click must not mark the sheet as changed.
    EXPECT_EQ(g_changes, c.resets ? 1 : 0);
    EXPECT_TRUE(page.Checked(205));
    EXPECT_EQ(page.Text(214), u"128");
    EXPECT_EQ(page.Text(220), DensityText(0));
    EXPECT_FALSE(page.Checked(1130));
    ExpectThresholdEnabled(page, false);
    EXPECT_EQ(ShownSample(page), 151);
    Close(true);
    const PRIVATE_DEVMODE& dm = out_->dm;
    EXPECT_EQ(dm.resolutionIndex, 0);
    EXPECT_EQ(dm.ditherId, 205);
    EXPECT_EQ(dm.threshold, 128);
    EXPECT_EQ(dm.density, 0);
    EXPECT_EQ(dm.priorityFlags & kPriorityGraphics, 0);
    // With nothing to reset, the user's halftoning choice survives the click; otherwise it goes
    // back to the defaults along with the rest.
    const DEVMODE_COLOR_ADJUSTMENT& want = c.resets ? kDefaultAdjustment : kChosenAdjustment;
    EXPECT_EQ(std::memcmp(&dm.colorAdjustment, &want, sizeof want), 0);
  }
}

// Both sheets start with the flag set, so the check must still show in the user default sheet,
// where it cannot be altered.
TEST_F(MODEL_SUITE(GraphicsPage), ThePriorityCheckIsModelBsAndLockedInTheUserDefaultSheet) {
  struct Case {
    const char* what;
    DWORD fMode;
    bool enabled;
  } const cases[] = {{"document", kPromptCopy, true}, {"user default", kPromptCopy | DM_USER_DEFAULT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto in = Input(205, 128, 0, true);
    testkit::Dialog page = Open(in.get(), c.fMode);
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Visible(1130), !kModelA);
    if (!kModelA) {
      EXPECT_EQ(page.Enabled(1130), c.enabled);
    }
    EXPECT_TRUE(page.Checked(1130));
    Close(false);
  }
}

// The input differs from the defaults in dithering, threshold, density and priority, so the output
// shows that OK carried over the caller's values and not fresh defaults.
TEST_F(MODEL_SUITE(GraphicsPage), WithoutPermissionEveryControlIsDisabledAndOkWritesTheValuesBack) {
  auto in = Input(207, 99, 2, true);
  testkit::Dialog page = Open(in.get(), kPromptCopy | DM_NOPERMISSION);
  ASSERT_TRUE(page);
  int controls = 0;
  for (HWND c = GetWindow(page.hwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++controls)
    EXPECT_FALSE(IsWindowEnabled(c)) << GetDlgCtrlID(c);
  // The number of rows in the template test's table. Without it the loop would also pass on a page
  // that has no children.
  EXPECT_EQ(controls, 23);
  Close(true);
  EXPECT_EQ(out_->dm.ditherId, 207);
  EXPECT_EQ(out_->dm.threshold, 99);
  EXPECT_EQ(out_->dm.density, 2);
  EXPECT_NE(out_->dm.priorityFlags & kPriorityGraphics, 0);
  EXPECT_EQ(out_->dm.resolutionIndex, 0);
}

TEST_F(MODEL_SUITE(GraphicsPage), HelpIsOfferedOverTheListedControlsAndOnF1) {
  auto in = Input(208, 128, 0);
  testkit::Dialog page = Open(in.get(), kPromptCopy);
  ASSERT_TRUE(page && g_context);
  // Copied while the sheet is open, because the context belongs to the sheet.
  const std::u16string helpFile = g_context->helpFile;
  auto tocCalls = [&] {
    int n = 0;
    // Counts only requests for the contents of this help file without a caller window; any other
    // help call leaves the count short and fails the test.
    for (const auto& c : winplat::HtmlHelpCalls()) n += c.command == HH_DISPLAY_TOC && c.file == helpFile && !c.caller;
    return n;
  };
  std::vector<int> ids = {201, 202, 204, 205, 208, 211, 214, 216, 217, 220, 195};
  // Model A hides this control, so there is nothing to right-click.
  if (!kModelA) ids.push_back(1130);
  for (int id : ids) {
    SCOPED_TRACE(id);
    // Cleared for each control, so that the count of 1 below belongs to this menu pick alone.
    winplat::ClearHtmlHelpCalls();
    ASSERT_TRUE(page.RightClick(id));
    testkit::PopupMenu menu = testkit::PopupMenu::WaitFor();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu.Items(), std::vector<std::u16string>{u"ヘルプ(&W)"});
    ASSERT_TRUE(menu.Pick(501));
    EXPECT_EQ(tocCalls(), 1);
  }
  winplat::ClearHtmlHelpCalls();
  ASSERT_TRUE(page.Help());
  EXPECT_EQ(tocCalls(), 1);
  Close(false);
}

// Walks the page's children in step with the table, so a missing, extra or reordered control fails
// at its position. The order matters to users as well, since it is the tab order and decides which
// radio buttons form a group.
TEST_F(MODEL_SUITE(GraphicsPage), TheTemplateLaysOutEveryControlInOrderWithItsHelpId) {
  struct Control {
    int id;
    const char16_t* cls;
    DWORD kind;  // the style's type bits
    const char16_t* text;  // nullptr: the page writes it
    DWORD helpId;
    RECT at;  // dialog units: left, top, width, height
  } const controls[] = {
      {201, u"Static", SS_LEFT, u"解像度（&R）", 257, {9, 8, 40, 9}},
      {202, u"ComboBox", CBS_DROPDOWNLIST, nullptr, 257, {60, 6, 88, 52}},
      {203, u"Button", BS_GROUPBOX, u"ディザリング", 258, {9, 26, 287, 139}},
      {221, u"Static", SS_BITMAP, u"", 258, {39, 39, 72, 60}},
      {204, u"Static", SS_OWNERDRAW, u"Dither Sample", 258, {124, 39, 72, 60}},
      {205, u"Button", BS_AUTORADIOBUTTON, u"粗く（&C）", 258, {207, 43, 41, 10}},
      {206, u"Button", BS_AUTORADIOBUTTON, u"細かく（&F）", 258, {207, 56, 48, 10}},
      {207, u"Button", BS_AUTORADIOBUTTON, u"ラインアート（&L）", 258, {207, 69, 65, 10}},
      {208, u"Button", BS_AUTORADIOBUTTON, u"白黒モード（&M）", 258, {207, 81, 62, 10}},
      {209, u"Button", BS_GROUPBOX, u"白黒モード", 259, {60, 108, 192, 45}},
      {210, u"Static", SS_LEFT, u"0", 259, {83, 122, 8, 8}},
      {211, u"msctls_trackbar32", 0, u"Slider1", 259, {102, 122, 110, 13}},
      {212, u"Static", SS_LEFT, u"255", 259, {218, 122, 13, 8}},
      {213, u"Static", SS_LEFT, u"しきい値：", 259, {73, 138, 47, 8}},
      {214, u"Static", SS_LEFT, nullptr, 259, {123, 138, 30, 8}},
      {215, u"Button", BS_GROUPBOX, u"濃度（&I）", 260, {48, 172, 216, 50}},
      {216, u"Static", SS_LEFT, u"-3", 260, {86, 186, 9, 8}},
      {217, u"msctls_trackbar32", 0, u"Slider2", 260, {105, 185, 110, 13}},
      {218, u"Static", SS_LEFT, u"+3", 260, {221, 186, 9, 8}},
      {219, u"Static", SS_LEFT, u"現在の濃度：", 260, {75, 200, 43, 8}},
      {220, u"Static", SS_LEFT, nullptr, 260, {127, 200, 30, 8}},
      {1130, u"Button", BS_AUTOCHECKBOX, u"この設定を優先する(&X)", 1027, {164, 202, 94, 14}},
      {195, u"Button", BS_PUSHBUTTON, u"標準に戻す（&D）", 1025, {226, kModelA ? 292 : 260, 65, 14}},
  };
  auto in = Input(205, 128, 0);
  testkit::Dialog page = Open(in.get(), kPromptCopy);
  ASSERT_TRUE(page);
  HWND child = GetWindow(page.hwnd(), GW_CHILD);
  for (const Control& c : controls) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(GetDlgCtrlID(child), c.id);  // template order
    char16_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    EXPECT_EQ(std::u16string(cls), c.cls);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    const std::u16string name = cls;
    // Only the bits that select the control's type are compared. The trackbar gets a mask of 0, so
    // its style is not checked.
    DWORD mask = name == u"Static" ? SS_TYPEMASK : name == u"Button" ? BS_TYPEMASK : name == u"ComboBox" ? 0x3 : 0;
    EXPECT_EQ(style & mask, c.kind);
    if (c.text) {
      EXPECT_EQ(page.Text(c.id), c.text);
    }
    EXPECT_EQ(GetWindowContextHelpId(child), c.helpId);
    // Mapping a width by itself can round differently from subtracting two mapped edges. At 6
    // pixels to 4 units, control 205 (left 207, width 41) gives 62 for its width, but its edges
    // 311 and 372 are only 61 apart.
    RECT want = c.at, got{};  // each of the four mapped alone, as the dialog manager places an item
    MapDialogRect(page.hwnd(), &want);
    GetWindowRect(child, &got);
    // Converts both corners from screen to page coordinates, as the table's positions are relative
    // to the page.
    MapWindowPoints(nullptr, page.hwnd(), reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right - got.left, want.right);
    if (c.id != kResolutionListId) {
      EXPECT_EQ(got.bottom - got.top, want.bottom);
    }
    child = GetWindow(child, GW_HWNDNEXT);
  }
  // The walk must end with the table; a further child would be a control the table does not know.
  EXPECT_EQ(child, nullptr);
  HWND tab = FindWindowExW(sheet_.hwnd(), nullptr, WC_TABCONTROLW, nullptr);
  char16_t caption[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  item.cchTextMax = 64;
  SendMessageW(tab, TCM_GETITEMW, kGraphicsPage, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(std::u16string(caption), u"グラフィックス");  // the template's caption names the page's tab
  // WS_GROUP on the first radio button starts the group within which a click clears the other
  // buttons.
  EXPECT_TRUE(page.Checked(205) && (GetWindowLongPtrW(page.Item(205), GWL_STYLE) & WS_GROUP));
  Close(false);
}

// A stored row the list does not have leaves the list without a selection; leaving the page keeps the
// stored row rather than writing "no selection" into the DEVMODE.
TEST_F(MODEL_SUITE(GraphicsPage), AResolutionRowTheListLacksIsKept) {
  // The list has the single row 0, so 1 lies just past its end, 7 far beyond it, and -1 equals the
  // list's own answer for "no selection".
  for (INT32 planted : {1, 7, -1}) {
    SCOPED_TRACE(planted);
    out_ = UntouchedBuffer();
    // Open takes a plain function pointer, so the lambda may not capture; a static variable can be
    // used without capturing.
    static INT32 g_planted;
    g_planted = planted;
    auto in = Input(205, 128, 0);
    testkit::Dialog page = Open(in.get(), kPromptCopy, [](UI_CONTEXT* c) { GetContextDevMode(c)->dm.resolutionIndex = g_planted; });
    ASSERT_TRUE(page);
    EXPECT_EQ(page.Selection(202), -1);
    ASSERT_TRUE(sheet_.SelectPage(0));  // leaving the page writes it back
    Close(true);
    EXPECT_EQ(out_->dm.resolutionIndex, planted);
    EXPECT_EQ(out_->dm.dmPublic.dmPrintQuality, -1);  // no row: no resolution
  }
}

}  // namespace
}  // namespace uitest
