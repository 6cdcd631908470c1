// Model A's advanced page of the document sheet on the main road, worked by the scripted user: the
// refresh reading the printer's half-cut depth and auto power-off through the reading dialog's worker,
// the question before a refresh throws away changed values, and the send writing them back, all
// through the real utility API, the language monitor and the simulated printer's soft mode.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <winplat/control.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>
#include <winspool.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <thread>

#include "driver/common/devmode.h"
#include "driver/ui/device_transfer.h"
#include "testkit/scripted_sheet.h"
#include "testkit/ui_agent.h"
#include "ui_device_road.h"

#if defined(ORBELL_MODEL_A)
namespace e2e_test {
namespace {

// Zero-based, as the tab control counts its pages: this is the fifth tab.
constexpr int kAdvancedPage = 4;
// The ids must match the page's dialog template.
constexpr int kDepthSlider = 1138, kDepthText = 1142, kTestPrint = 1143, kOff = 1145, kOn = 1146;
constexpr int kHintIcon = 1150, kHintText = 1151, kRefresh = 1152, kSend = 1153;
constexpr char16_t kRefreshQuestion[] =
    u"値を変更した項目があります。\n最新の情報に更新すると、入力した値は全て失われます。";
constexpr char16_t kSendQuestion[] = u"「オルベル」本体が動作していないことを確認してください。";
const Bytes kQueryDepth = {0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x87, 0x7D};
// Depth 5 is the wire value 4; power-off off is 0.
const Bytes kPrepareWrite = {0x1B, 0x7B, 0x03, 0x77, 0x77, 0x7D};
const Bytes kDepth5Frame = {'C', 'F', ';', 0x07, 0x00, ';', 0x11, 0x10, ';', 0x04, ';', 0xD6};
const Bytes kPowerOffOffFrame = {'C', 'F', ';', 0x07, 0x00, ';', 0x09, 0x10, ';', 0x00, ';', 0xCA};
const Bytes kQueryPowerOff = {0x1B, 0x7B, 0x05, 0x66, 0x09, 0x10, 0x7F, 0x7D};

// The fixture stores known values in the printer, opens the sheet on the advanced page and watches
// the bytes the printer takes. Most tests note TakenCount() just before an action and then check
// TakenSince() from there.
class AdvancedPageRoadModelA : public UiDeviceRoad {
 protected:
  // The printer's own values set beforehand through the transfer.
  void StoreInPrinter(INT32 depth, INT32 powerOff) {
    const ADVANCED_SETTINGS values{depth, powerOff};
    // ASSERT leaves only this helper, so a failed store does not by itself stop the calling test.
    ASSERT_EQ(SendAdvancedSettings(context_.get(), PrinterName(), &values), 0u);
    Utility(utility_).Settle(PrinterName());
  }
  testkit::Sheet OpenAdvancedPage(DWORD extraMode = 0) { return OpenDocumentSheet(kAdvancedPage, extraMode); }
  void Close(testkit::Sheet& sheet) { CloseSheet(sheet); }
  // The page opened and refreshed: from the printer's values `depth` and `powerOff` stored first, or
  // from its own (depth 4) when no depth is given.
  bool OpenRefreshed(testkit::Sheet& sheet, INT32 depth = 0, INT32 powerOff = 0) {
    // Depth 0 stands for "not given", and `powerOff` is then ignored.
    if (depth != 0) StoreInPrinter(depth, powerOff);
    sheet = OpenAdvancedPage();
    if (!sheet) return false;
    testkit::Dialog page = sheet.Page();
    EXPECT_TRUE(page.Click(kRefresh));
    // The expected text is built as a single digit, so only depths 1 to 9 can be passed.
    return WaitForDepthText(page, depth != 0 ? std::u16string(1, static_cast<char16_t>(u'0' + depth)) : u"4");
  }
  // Bounded wait until the page's depth text reads `text`.
  static bool WaitForDepthText(testkit::Dialog& page, const std::u16string& text) {
    for (DWORD waited = 0; waited < kRoadWaitMs; waited += 50) {
      // The text alone is not enough: the page opens showing "1" with the slider disabled, so only
      // an enabled slider proves that a reading has arrived.
      if (page.Text(kDepthText) == text && page.Enabled(kDepthSlider)) return true;
      Sleep(50);
    }
    return false;
  }

  // The test labels the printer took since `from` bytes: one half-cut depth packet each.
  size_t LabelsSince(size_t from) const {
    const Bytes taken = TakenSince(from), anyDepth = {0x1B, 0x7B, 0x04, 0x68};
    size_t labels = 0;
    // Continues one byte after each match, so every occurrence is counted, back to back or not.
    for (auto at = taken.begin(); (at = std::search(at, taken.end(), anyDepth.begin(), anyDepth.end())) != taken.end();
         ++at) {
      ++labels;
    }
    return labels;
  }

  // The stored test labels, one after the other, read from the UI library's resources.
  // The printer's values as the test reads them itself.
  ADVANCED_SETTINGS ReadFromPrinter() {
    Utility(utility_).Settle(PrinterName());
    // Starts from -1, which no test stores, so values that were not filled in cannot pass for the
    // printer's.
    ADVANCED_SETTINGS read{-1, -1};
    EXPECT_EQ(ReadAdvancedSettings(context_.get(), PrinterName(), &read), 0u);
    return read;
  }
  Bytes StoredLabels(std::initializer_list<WORD> ids) const {
    // Loaded as a data file, the library's code does not run; only its resources are read. An id
    // that is not found adds nothing, so the comparison with the printed bytes then fails.
    HMODULE ui = LoadLibraryExW(ui_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    Bytes all;
    for (WORD id : ids) {
      HRSRC found = ui ? FindResourceW(ui, MAKEINTRESOURCEW(id), u"PRNDATA") : nullptr;
      const BYTE* bytes = found ? static_cast<const BYTE*>(LockResource(LoadResource(ui, found))) : nullptr;
      if (bytes) all.insert(all.end(), bytes, bytes + SizeofResource(ui, found));
    }
    // The resource pointers are valid only while the library is loaded, so the bytes have been
    // copied into `all` before this.
    if (ui) FreeLibrary(ui);
    return all;
  }

  testkit::RobotAnswers robot_;
  // Declared last and so destroyed first: late page calls are reported while robot_ is still in
  // place.
  testkit::StrictSheets strict_;
};

// The stored values 3 and on differ from the 1 and off shown at opening, so what appears after the
// click must come from the printer.
TEST_F(AdvancedPageRoadModelA, RefreshShowsThePrintersValuesAndEnablesTheControls) {
  StoreInPrinter(3, 1);  // wire 2 and 4
  testkit::Sheet sheet = OpenAdvancedPage();
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  // Before the first refresh only the refresh button works.
  EXPECT_EQ(page.Text(kDepthText), u"1");
  EXPECT_TRUE(page.Checked(kOff));
  for (int id : {1137, 1138, 1143, 1144, kOff, kOn, kSend}) EXPECT_FALSE(page.Enabled(id)) << id;
  EXPECT_TRUE(page.Enabled(kRefresh));
  EXPECT_TRUE(page.Visible(kHintIcon));
  EXPECT_TRUE(page.Visible(kHintText));

  size_t from = TakenCount();
  EXPECT_TRUE(page.Click(kRefresh));
  ASSERT_TRUE(WaitForDepthText(page, u"3"));
  // The slider's position is the depth as shown, not the wire value, which is one lower.
  EXPECT_EQ(SendDlgItemMessageW(page.hwnd(), kDepthSlider, TBM_GETPOS, 0, 0), 3);
  EXPECT_TRUE(page.Checked(kOn));
  EXPECT_FALSE(page.Checked(kOff));
  for (int id : {1137, 1138, 1143, 1144, kOff, kOn}) EXPECT_TRUE(page.Enabled(id)) << id;
  // Nothing has been changed since the reading, so there is nothing to send yet.
  EXPECT_FALSE(page.Enabled(kSend));
  EXPECT_FALSE(page.Visible(kHintIcon));
  EXPECT_FALSE(page.Visible(kHintText));
  EXPECT_TRUE(InOrder(TakenSince(from), {kQueryDepth, kQueryPowerOff}));
  Close(sheet);
}

// Covers both answers in one sheet: Cancel must leave the page and the printer alone, OK must
// replace the edits with the stored 3 and on.
TEST_F(AdvancedPageRoadModelA, ChangedValuesAskBeforeARefreshCancelKeepsThemOkReadsAgain) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet, 3, 1));
  testkit::Dialog page = sheet.Page();
  EXPECT_TRUE(page.Slide(kDepthSlider, 6));
  EXPECT_EQ(page.Text(kDepthText), u"6");
  EXPECT_TRUE(page.Enabled(kSend));
  // Moving back to the printer's value does not take the change back.
  EXPECT_TRUE(page.Slide(kDepthSlider, 3));
  EXPECT_TRUE(page.Enabled(kSend));
  EXPECT_TRUE(page.Slide(kDepthSlider, 6));
  EXPECT_TRUE(page.Check(kOff));

  // Settling first keeps traffic of the opening refresh out of the bytes counted from here.
  Utility(utility_).Settle(PrinterName());
  size_t from = TakenCount();
  EXPECT_TRUE(page.Click(kRefresh));
  EXPECT_TRUE(testkit::AnswerMessageBox(kRefreshQuestion, IDCANCEL));
  // Must be read before the question is asked again below, since UiLogEntryFor gives nothing once
  // two entries match.
  std::optional<winplat::UiLogEntry> box = testkit::UiLogEntryFor(kRefreshQuestion);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->style, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  // A read started by mistake would need a moment to reach the printer, so the check for no bytes
  // waits first.
  Sleep(300);
  EXPECT_EQ(TakenSince(from), Bytes{}) << "the printer was asked";
  EXPECT_EQ(page.Text(kDepthText), u"6");
  EXPECT_TRUE(page.Checked(kOff));
  EXPECT_TRUE(page.Enabled(kSend));

  // OK reads the printer again over the changes.
  Utility(utility_).Settle(PrinterName());
  EXPECT_TRUE(page.Click(kRefresh));
  EXPECT_TRUE(testkit::AnswerMessageBox(kRefreshQuestion, IDOK));
  ASSERT_TRUE(WaitForDepthText(page, u"3"));
  EXPECT_TRUE(page.Checked(kOn));
  EXPECT_FALSE(page.Enabled(kSend));
  Close(sheet);
  ExpectNoSession();
}

// Changes both values from the stored 3 and on, so each has its own write to check, and reads the
// printer again at the end.
TEST_F(AdvancedPageRoadModelA, SendWritesTheControlsValuesToThePrinter) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet, 3, 1));
  testkit::Dialog page = sheet.Page();
  EXPECT_TRUE(page.Slide(kDepthSlider, 5));
  EXPECT_TRUE(page.Check(kOff));
  ASSERT_TRUE(page.Enabled(kSend));

  Utility(utility_).Settle(PrinterName());
  size_t from = TakenCount();
  EXPECT_TRUE(page.Click(kSend));
  EXPECT_TRUE(testkit::AnswerMessageBox(kSendQuestion, IDOK));
  // The send button goes grey when the send has succeeded, which makes it the sign to wait for.
  // The loop ends quietly on timeout and the next line then fails.
  for (DWORD waited = 0; waited < kRoadWaitMs && page.Enabled(kSend); waited += 50) Sleep(50);
  EXPECT_FALSE(page.Enabled(kSend));
  EXPECT_TRUE(InOrder(TakenSince(from), {kPrepareWrite, kDepth5Frame, kPrepareWrite, kPowerOffOffFrame}));
  Close(sheet);
  ExpectNoSession();
  // Read through the fixture's own context after the sheet has closed, so the result shows what
  // the printer holds and not what the page remembers.
  const ADVANCED_SETTINGS read = ReadFromPrinter();
  EXPECT_EQ(read.halfCutDepth, 5);
  EXPECT_EQ(read.autoPowerOff, 0);
}

TEST_F(AdvancedPageRoadModelA, AReadingWorkerThatCannotStartEndsTheDialogWithTheFailure) {
  testkit::Sheet sheet = OpenAdvancedPage();
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  size_t from = TakenCount();
  // Armed only once the sheet is open, so that opening it cannot use up the failure.
  winplat::FailNext("_beginthreadex", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(page.Click(kRefresh));
  constexpr char16_t kReadFailed[] =
      u"「オルベル」情報取得の送受信が完了しません。\n「オルベル」との接続を確認してください。";
  EXPECT_TRUE(testkit::AnswerMessageBox(kReadFailed, IDOK));
  EXPECT_EQ(TakenSince(from), Bytes{});
  // The page must look as it did when it opened: depth "1", slider disabled, hint visible.
  EXPECT_EQ(page.Text(kDepthText), u"1");
  EXPECT_FALSE(page.Enabled(kDepthSlider));
  EXPECT_TRUE(page.Visible(kHintText));
  Close(sheet);
}

TEST_F(AdvancedPageRoadModelA, TestPrintSendsTheLabelsOfTheNeighbouringDepths) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet, 4, 0));
  testkit::Dialog page = sheet.Page();
  Utility(utility_).Settle(PrinterName());
  size_t from = TakenCount();
  EXPECT_TRUE(page.Click(kTestPrint));
  // The 24 mm tape takes the wide labels of depths 3, 4 and 5 (the language monitor takes the job
  // header); three labels and no more.
  auto depth = [](BYTE d) { return Bytes{0x1B, 0x7B, 0x04, 0x68, d, BYTE(0x68 + d), 0x7D}; };
  const Bytes wideTape = {0x1B, 0x7B, 0x05, 0x54, 14, 0x00, 0x62, 0x7D};
  // The wire values 2, 3 and 4 are the depths 3, 4 and 5 around the stored 4, each followed by its
  // tape packet.
  const std::vector<Bytes> expected = {depth(2), wideTape, depth(3), wideTape, depth(4), wideTape};
  Bytes taken;
  for (DWORD waited = 0; waited < kRoadWaitMs; waited += 100) {
    taken = TakenSince(from);
    if (InOrder(taken, expected)) break;
    Sleep(100);
  }
  EXPECT_TRUE(InOrder(taken, expected));
  // Catches a fourth label, which finding the expected packets in order would not rule out.
  EXPECT_EQ(LabelsSince(from), 3u);
  // Each label reaches the printer whole, as the UI library stores it.
  EXPECT_EQ(taken, StoredLabels({2103, 2104, 2105}));
  Close(sheet);
}

TEST_F(AdvancedPageRoadModelA, ATestPrintWithoutTheTapeAnswerSaysSoAndPrintsNothing) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet));
  testkit::Dialog page = sheet.Page();
  // Removed only after the refresh, so the page is filled normally and just the test print meets
  // the missing file. The assertion also makes sure that the file was there.
  ASSERT_TRUE(std::filesystem::remove(host(utility_)));
  size_t from = TakenCount();
  EXPECT_TRUE(page.Click(kTestPrint));
  constexpr char16_t kNoAnswer[] = u"「オルベル」本体との通信中にエラーが発生しました。";
  EXPECT_TRUE(testkit::AnswerMessageBox(kNoAnswer, IDOK));
  std::optional<winplat::UiLogEntry> box = testkit::UiLogEntryFor(kNoAnswer);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, PrinterName());
  // The whole style is compared here, so an added or dropped flag fails the test.
  EXPECT_EQ(box->style, static_cast<UINT>(MB_SETFOREGROUND | MB_ICONINFORMATION));
  Sleep(500);
  EXPECT_EQ(TakenSince(from), Bytes{});
  Close(sheet);
}

// Limits how much each WritePrinter call takes. With 100 bytes the rest must follow in further
// calls and all three labels arrive; with 0 the print must give up instead of trying for ever.
TEST_F(AdvancedPageRoadModelA, ShortWritesGoOnWithTheRestAndAWriteOfNothingEndsTheTestPrint) {
  struct Case {
    const char* what;
    DWORD maxBytes;
    size_t labels;
  } const cases[] = {
      {"every write takes nothing", 0, 0},
      {"every write takes 100 bytes", 100, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts with an empty queue, so that jobs left from the round before are not
    // counted.
    EmptyQueue();
    Utility(utility_).Settle(PrinterName());
    testkit::Sheet sheet;
    ASSERT_TRUE(OpenRefreshed(sheet));
    testkit::Dialog page = sheet.Page();
    Utility(utility_).Settle(PrinterName());
    size_t from = TakenCount();
    winplat::ShortWriteNext("WritePrinter", c.maxBytes, 0, 0);
    EXPECT_TRUE(page.Click(kTestPrint));
    // Lifted as soon as the click returns, so closing the sheet and the next round run without the
    // fault.
    winplat::ClearFaults();
    // Each label prints in about two seconds; nothing more follows the last one expected.
    size_t labels = 0;
    // When no label is expected the condition 0 < 0 is false at once, and only the fixed wait
    // below gives an unwanted label time to appear.
    for (DWORD waited = 0; waited < kRoadWaitMs && labels < c.labels; waited += 100) {
      Sleep(100);
      labels = LabelsSince(from);
    }
    Sleep(2500);
    labels = LabelsSince(from);
    EXPECT_EQ(labels, c.labels);
    Close(sheet);
    Utility(utility_).Settle(PrinterName());
  }
}

// Here the send is started by the sheet's OK button instead of the page's own. The second case
// makes sure that an unchanged page neither asks nor writes.
TEST_F(AdvancedPageRoadModelA, OkSendsTheValuesChangedSinceTheRefreshAndNothingWhenUnchanged) {
  struct Case {
    const char* what;
    bool change;
    std::vector<Bytes> frames;
    ADVANCED_SETTINGS after;
  } const cases[] = {
      {"depth and power-off changed", true, {kPrepareWrite, kDepth5Frame, kPrepareWrite, kPowerOffOffFrame}, {5, 0}},
      {"nothing changed", false, {}, {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::Sheet sheet;
    ASSERT_TRUE(OpenRefreshed(sheet, 3, 1));
    testkit::Dialog page = sheet.Page();
    if (c.change) {
      EXPECT_TRUE(page.Slide(kDepthSlider, 5));
      EXPECT_TRUE(page.Check(kOff));
    }
    Utility(utility_).Settle(PrinterName());
    const size_t from = TakenCount();
    // The first round leaves the send question in the log; without clearing it, the second round
    // could not show that nothing was asked.
    winplat::ClearUiLog();
    EXPECT_TRUE(sheet.Ok());
    if (c.change) {
      EXPECT_TRUE(testkit::AnswerMessageBox(kSendQuestion, IDOK));
    }
    // OK closes the sheet itself, so the test waits for the sheet's thread to end instead of
    // calling Close. After that no more bytes can come from the page.
    sheetWorker_.join();
    if (c.change) {
      EXPECT_TRUE(InOrder(TakenSince(from), c.frames));
    } else {
      EXPECT_FALSE(testkit::UiLogEntryFor(kSendQuestion)) << "the send was asked for";
      EXPECT_EQ(TakenSince(from), Bytes{});
    }
    const ADVANCED_SETTINGS read = ReadFromPrinter();
    EXPECT_EQ(read.halfCutDepth, c.after.halfCutDepth);
    EXPECT_EQ(read.autoPowerOff, c.after.autoPowerOff);
  }
}

TEST_F(AdvancedPageRoadModelA, ATestPrintWhileAJobWaitsIsRefusedAndPrintsNothing) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet));
  testkit::Dialog page = sheet.Page();
  // The job is held only after the refresh, because a refresh is itself refused while a job waits.
  HoldAJob();
  const size_t from = TakenCount();
  EXPECT_TRUE(page.Click(kTestPrint));
  constexpr char16_t kBusy[] = u"「オルベル」本体が印刷中です。\n処理は中断されます。";
  EXPECT_TRUE(testkit::AnswerMessageBox(kBusy, IDOK));
  std::optional<winplat::UiLogEntry> box = testkit::UiLogEntryFor(kBusy);
  ASSERT_TRUE(box);
  // Only the icon bits are compared, so other style flags may change freely.
  EXPECT_EQ(box->style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  Sleep(500);
  EXPECT_EQ(TakenSince(from), Bytes{});
  Close(sheet);
  // Removes the held job, so that it does not stay in the queue after the test.
  EmptyQueue();
}

// Goes through a refused refresh, a working one and a refused send in one sheet, to show that a
// failure neither changes the page nor blocks the next attempt.
TEST_F(AdvancedPageRoadModelA, WhileAJobWaitsReadingAndSendingSayThePrinterIsBusyAndChangeNothing) {
  constexpr char16_t kReadBusy[] = u"「オルベル」情報取得の送受信が完了しません。\n「オルベル」が動作中です。";
  constexpr char16_t kSendBusy[] = u"「オルベル」とのデータ送受信が完了しません。\n「オルベル」が動作中です。";
  StoreInPrinter(3, 1);
  testkit::Sheet sheet = OpenAdvancedPage();
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  // Before any reading: the refresh fails and the page stays as it opened.
  HoldAJob();
  EXPECT_TRUE(page.Click(kRefresh));
  EXPECT_TRUE(testkit::AnswerMessageBox(kReadBusy, IDOK));
  std::optional<winplat::UiLogEntry> box = testkit::UiLogEntryFor(kReadBusy);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, PrinterName());
  EXPECT_EQ(box->style, static_cast<UINT>(MB_ICONERROR));
  EXPECT_FALSE(page.Enabled(kDepthSlider));
  EXPECT_TRUE(page.Visible(kHintText));
  EmptyQueue();
  // With the queue empty again the same button must work, and only then are there read values to
  // change and send.
  Utility(utility_).Settle(PrinterName());
  EXPECT_TRUE(page.Click(kRefresh));
  ASSERT_TRUE(WaitForDepthText(page, u"3"));

  // A send that fails keeps the change to send and the values last read.
  EXPECT_TRUE(page.Slide(kDepthSlider, 5));
  HoldAJob();
  EXPECT_TRUE(page.Click(kSend));
  EXPECT_TRUE(testkit::AnswerMessageBox(kSendQuestion, IDOK));
  // The busy message comes after the question has been answered with OK, so two boxes are answered
  // in this order.
  EXPECT_TRUE(testkit::AnswerMessageBox(kSendBusy, IDOK));
  EXPECT_TRUE(page.Enabled(kSend));
  EmptyQueue();
  // The slider still differs from what the page holds as the printer's: a refresh asks first.
  EXPECT_TRUE(page.Click(kRefresh));
  EXPECT_TRUE(testkit::AnswerMessageBox(kRefreshQuestion, IDCANCEL));
  Close(sheet);
  // The printer must still hold the 3 stored at the start, not the 5 that could not be sent.
  EXPECT_EQ(ReadFromPrinter().halfCutDepth, 3);
}

// A question that fails to open must count as not confirmed: nothing is written and the change
// stays ready to send.
TEST_F(AdvancedPageRoadModelA, ASendQuestionThatCannotShowSendsNothing) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet, 3, 1));
  testkit::Dialog page = sheet.Page();
  EXPECT_TRUE(page.Slide(kDepthSlider, 5));
  Utility(utility_).Settle(PrinterName());
  const size_t from = TakenCount();
  // Set directly before the click, so that the send question is the message box that fails.
  winplat::FailNext("MessageBoxW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(page.Click(kSend));
  // No box appears that could be waited for, so a fixed time is given for unwanted bytes to
  // arrive.
  Sleep(300);
  EXPECT_EQ(TakenSince(from), Bytes{});
  EXPECT_TRUE(page.Enabled(kSend));
  Close(sheet);
  EXPECT_EQ(ReadFromPrinter().halfCutDepth, 3);
}

TEST_F(AdvancedPageRoadModelA, WithoutPermissionEveryControlIsDisabled) {
  testkit::Sheet sheet = OpenAdvancedPage(DM_NOPERMISSION);
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  // Enabled() is also false for ids without a control, so the loop can run through the whole range
  // from 1137 to 1146.
  for (int id = 1137; id <= kOn; ++id) EXPECT_FALSE(page.Enabled(id)) << id;
  // This is the check that tells the missing permission apart: on a normal page the refresh button
  // is enabled even before the first reading.
  EXPECT_FALSE(page.Enabled(kRefresh));
  EXPECT_FALSE(page.Enabled(kSend));
  Close(sheet);
}

// The page is refreshed first because the slider, the test print button and the radio button are
// disabled until then, and a disabled control cannot take the focus.
TEST_F(AdvancedPageRoadModelA, F1AndTheContextMenuOfTheListedControlsOfferTheHelp) {
  testkit::Sheet sheet;
  ASSERT_TRUE(OpenRefreshed(sheet));
  testkit::Dialog page = sheet.Page();
  // F1 after the refresh, which gave the focus back to the page.
  ExpectHelpOffered(page, {kDepthSlider, kTestPrint, kOn, kRefresh});
  Close(sheet);
}

}  // namespace
}  // namespace e2e_test
#endif
