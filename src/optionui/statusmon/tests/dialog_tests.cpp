// The status monitor's dialogs shown from the program's own templates and used by the scripted user.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "model_traits.h"
#include "progress_dialogs.h"
#include "question_dialogs.h"
#include "res/statusmon_res.h"
#include "statusmon_messages.h"
#include "tape_check.h"
#include "testkit/machine_test.h"
#include "testkit/ui_agent.h"
#include "testkit/scripted_user.h"

namespace {

// A modal dialog blocks its thread until it ends, so each one runs on worker_ while the test
// thread plays the user. The dialog's results are written by the worker, often into locals
// captured by reference, so a test joins the worker before it reads them.
class StatusDialogs : public testkit::MachineTest {
 protected:
  void TearDown() override {
    // Destroying a thread that is still joinable would terminate the program. Tests that joined
    // the worker themselves skip this; the help test leaves its join to this line.
    if (worker_.joinable()) worker_.join();
    testkit::MachineTest::TearDown();
  }
  template <class F>
  void Show(F f) {
    // The previous worker must be joined by now, because assigning over a joinable std::thread
    // terminates the program.
    worker_ = std::thread(f);
  }
  std::thread worker_;
};

// With is_number set, the code is itself the width in millimetres, so 24 shows as 24mm. Otherwise
// it is a media code: 263 also shows as 24mm, while 999 falls back to its own number, 999mm.
struct Width {
  DWORD code;
  DWORD is_number;
  const char16_t* shown;
};

TEST_F(StatusDialogs, TapeCheckShowsTheMediaTableRows) {
  const Width rows[][2] = {
      {{263, 0, u"24mm"}, {999, 0, u"999mm"}},
      {{24, 1, u"24mm"}, {274, 0, u"4mm"}},
      {{299, 0, u"カットラベル"}, {1662, 0, u"PANDUIT ｾﾙﾌﾗﾐ Ø6.1~12.2"}},
  };
  for (const auto& row : rows) {
    INT_PTR result = 0;
    // Starts at a value the dialog does not return, so the 0 expected later proves that
    // DoModalCheck wrote the state even on Cancel.
    DWORD check = 7;
    Show([&] {
      // The values go in by position: both codes first, then both number flags, then the low-tape
      // flag.
      TapeCheckValues v{row[0].code, row[1].code, row[0].is_number, row[1].is_number, 0};
      CTapeCheck dialog(IDD_TAPE_CHECK, nullptr, u"Tape check", v);
      result = dialog.DoModalCheck(&check);
    });
    testkit::Dialog d = testkit::Dialog::WaitFor(IDD_TAPE_CHECK);
    ASSERT_TRUE(d);
    EXPECT_EQ(d.Caption(), u"Tape check");
    EXPECT_EQ(d.Text(IDC_SET_WIDTH), row[0].shown);
    EXPECT_EQ(d.Text(IDC_LOADED_WIDTH), row[1].shown);
    EXPECT_EQ(d.Text(IDC_LOW_TAPE), u"");
    EXPECT_TRUE(d.Click(IDCANCEL));
    EXPECT_TRUE(d.WaitClosed());
    // After the join the worker has finished writing result and check, so they can be read without
    // a race.
    worker_.join();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(check, 0u);
  }
  // Each check comes up with the plain beep.
  auto beeps = testkit::UiLogOf("beep");
  ASSERT_EQ(beeps.size(), std::size(rows));
  // The log keeps the type as unsigned decimal text; 4294967295 is 0xFFFFFFFF, the value
  // MessageBeep takes for a simple beep.
  for (auto& beep : beeps) EXPECT_EQ(beep.fields["type"], "4294967295");
}

int WidthOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r.right - r.left;
}

// MapDialogRect scales by the dialog's own font, so the expected pixels follow the font in use.
// The left edge is 0, which makes the mapped right edge the width: 70 units at a base width of 8
// pixels give 70 * 8 / 4 = 140.
int DialogUnits(HWND dialog, int cx) {
  RECT r{0, 0, cx, 8};
  MapDialogRect(dialog, &r);
  return r.right;
}

TEST_F(StatusDialogs, LongMediaTextWidensTheLineAndTheDialogAlike) {
  INT_PTR result = 0;
  DWORD check = 0;
  Show([&] {
    TapeCheckValues v{1559, 263, 0, 0, 1};
    CTapeCheck dialog(IDD_TAPE_CHECK_LOW, nullptr, u"Low tape", v);
    result = dialog.DoModalCheck(&check);
  });
  testkit::Dialog d = testkit::Dialog::WaitFor(IDD_TAPE_CHECK_LOW);
  ASSERT_TRUE(d);
  EXPECT_EQ(d.Text(IDC_SET_WIDTH), u"PANDUIT 回転ﾗﾍﾞﾙ Ø3.0~4.1");
  EXPECT_EQ(d.Text(IDC_LOW_TAPE), u"テープの残量がわずかです。");
  // Both differences are growth in pixels over the unwidened size. If the line gains 40 pixels the
  // dialog must gain 40 too, which keeps the space beside the line unchanged.
  const int line_more = WidthOf(d.Item(IDC_SET_WIDTH)) - DialogUnits(d.hwnd(), 70);
  const int dialog_more = WidthOf(d.hwnd()) - DialogUnits(d.hwnd(), 175);
  EXPECT_GT(line_more, 0);
  EXPECT_EQ(dialog_more, line_more);
  // Each line is widened by its own text only, so the short one keeps its 70 units.
  EXPECT_EQ(WidthOf(d.Item(IDC_LOADED_WIDTH)), DialogUnits(d.hwnd(), 70));  // "24mm" fits
  EXPECT_TRUE(d.Check(IDC_DONT_SHOW));
  // Enter reaches the default button, which gives IDOK without a click.
  EXPECT_TRUE(d.Press(VK_RETURN));
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(check, 1u);
}

// The dialog handle and result are members because the worker still runs after Open has returned;
// End closes the dialog and checks the result.
class PrintingDialog : public StatusDialogs {
 protected:
  void Open(UINT templ, DWORD printed, DWORD mode) {
    // The arguments are captured by copy since Open returns while the dialog is still up.
    Show([=, this] {
      CPrinting dialog(templ, nullptr, u"Printing", printed, mode);
      result_ = dialog.DoModal();
    });
    d_ = testkit::Dialog::WaitFor(static_cast<int>(templ));
  }
  void End() {
    SendMessageW(d_.hwnd(), WM_LMUI_CLOSE_DIALOG, 0, 0);
    EXPECT_TRUE(d_.WaitClosed());
    worker_.join();
    EXPECT_EQ(result_, 1);
  }
  testkit::Dialog d_;
  INT_PTR result_ = 0;
};

TEST_F(PrintingDialog, StopOncePressedStaysPressed) {
  Open(IDD_PRINTING, 3, kPrintModeNormal);
  ASSERT_TRUE(d_);
  EXPECT_EQ(d_.Text(IDC_PRINT_STATE), u"印刷中");
  EXPECT_EQ(d_.Text(IDC_PRINT_COUNT), u"印刷枚数(   3)枚");
  EXPECT_FALSE(d_.Enabled(IDCANCEL));
  SendMessageW(d_.hwnd(), WM_LMUI_ENABLE_STOP, 1, 0);
  EXPECT_TRUE(d_.Enabled(IDCANCEL));
  EXPECT_TRUE(d_.Click(IDCANCEL));
  EXPECT_FALSE(d_.Enabled(IDCANCEL));
  // A second enable must not undo the press: the button stays grey although wParam is again 1.
  SendMessageW(d_.hwnd(), WM_LMUI_ENABLE_STOP, 1, 0);
  EXPECT_FALSE(d_.Enabled(IDCANCEL));
  EXPECT_TRUE(IsWindow(d_.hwnd()));  // Stop does not end the dialog
  // Close reports a test failure when the dialog refuses it, and here that one failure is the
  // expected outcome.
  EXPECT_NONFATAL_FAILURE(d_.Close(), "");  // nor can the close box: its item is greyed
  // Only the low 16 bits count: 0x1000C is shown as 12, padded to four places.
  SendMessageW(d_.hwnd(), WM_PRINTING_SET_COUNT, 0x10000 | 12, 0);
  EXPECT_EQ(d_.Text(IDC_PRINT_COUNT), u"印刷枚数(  12)枚");
  End();
}

TEST_F(PrintingDialog, ModeOneByOneInTheShortTemplateChangesOnlyTheStateLine) {
  Open(IDD_PRINTING, 5, kPrintModeNormal);
  ASSERT_TRUE(d_);
  // This template has no note control, so the mode change has to cope with the missing item. The
  // doubled ampersand in the expected text is how a static control draws a single one.
  SendMessageW(d_.hwnd(), WM_PRINTING_SET_MODE, kPrintModeOneByOne, 0);
  EXPECT_EQ(d_.Text(IDC_PRINT_STATE), kModel.print_modes ? u"印刷中（キャッチ&&プリント）" : u"印刷中");
  EXPECT_EQ(d_.Text(IDC_PRINT_COUNT), u"印刷枚数(   5)枚");
  EXPECT_EQ(d_.Item(IDC_PRINT_NOTE), nullptr);
  End();
}

TEST_F(PrintingDialog, ModesInTheLongTemplate) {
  // Opening in reverse mode checks that the starting mode is applied before any message arrives.
  Open(IDD_PRINTING_EX, 0, kPrintModeReverse);
  ASSERT_TRUE(d_);
  const char16_t* printing = u"印刷中";
  const char16_t* reverse = kModel.print_modes ? u"印刷中（逆順）" : printing;
  EXPECT_EQ(d_.Text(IDC_PRINT_STATE), reverse);
  SendMessageW(d_.hwnd(), WM_PRINTING_SET_MODE, kPrintModeOneByOne, 0);
  EXPECT_EQ(d_.Text(IDC_PRINT_NOTE), kModel.print_modes ? u"※ラベルが短い場合は排出されます。" : u"");
  // The high word is ignored here too, and going back to normal must also clear the note left by
  // the previous mode.
  SendMessageW(d_.hwnd(), WM_PRINTING_SET_MODE, 0x50000 | kPrintModeNormal, 0);
  EXPECT_EQ(d_.Text(IDC_PRINT_STATE), printing);
  EXPECT_EQ(d_.Text(IDC_PRINT_NOTE), u"");
  End();
}

TEST_F(StatusDialogs, ResumeQuestionPadsThePageAndAnswers) {
  struct Case {
    int button;
    DWORD answer;
  };
  for (const Case& c : {Case{IDC_RESUME, 1}, Case{IDCANCEL, 2}}) {
    INT_PTR result = 0;
    DWORD answer = 0;
    Show([&] {
      CReprintConfirm dialog(nullptr, u"Resume", 3);
      result = dialog.DoModalAnswer(&answer);
    });
    testkit::Dialog d = testkit::Dialog::WaitFor(IDD_REPRINT);
    ASSERT_TRUE(d);
    EXPECT_EQ(d.Text(IDC_RESUME_PAGE), u"   3ページ目から再開");
    EXPECT_TRUE(d.Click(c.button));
    EXPECT_TRUE(d.WaitClosed());
    worker_.join();
    // Both buttons end the dialog with IDCANCEL, so only the separate answer tells resume (1) from
    // cancel (2).
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(StatusDialogs, HelpRequestIsAnsweredAsHandled) {
  Show([] {
    CTapeFeed dialog(IDD_FEED, nullptr, u"Feed");
    dialog.DoModal();
  });
  testkit::Dialog d = testkit::Dialog::WaitFor(IDD_FEED);
  ASSERT_TRUE(d);
  EXPECT_EQ(d.Caption(), u"Feed");
  EXPECT_EQ(SendMessageW(d.hwnd(), WM_HELP, 0, 0), TRUE);
  SendMessageW(d.hwnd(), WM_LMUI_CLOSE_DIALOG, 0, 0);
  EXPECT_TRUE(d.WaitClosed());
}

// Every control the code touches exists in its template; the templates the program does not carry
// stay missing.
TEST_F(StatusDialogs, TemplatesHoldTheControlsTheCodeUses) {
  struct Template {
    UINT id;
    std::vector<int> controls;
  };
  std::vector<Template> templates = {
      {IDD_TAPE_CHECK, {IDC_SET_WIDTH, IDC_LOADED_WIDTH, IDC_DONT_SHOW, IDC_LOW_TAPE, IDOK, IDCANCEL}},
      {IDD_TAPE_CHECK_LOW, {IDC_SET_WIDTH, IDC_LOADED_WIDTH, IDC_DONT_SHOW, IDC_LOW_TAPE, IDOK, IDCANCEL}},
      {IDD_FEED, {}},
      {IDD_FEED_CUT, {}},
      {IDD_CLEANING, {}},
      {IDD_PRINTING, {IDCANCEL, IDC_PRINT_STATE, IDC_PRINT_COUNT}},
      {IDD_PRINTING_EX, {IDCANCEL, IDC_PRINT_STATE, IDC_PRINT_NOTE, IDC_PRINT_COUNT}},
      {IDD_REPRINT, {IDC_RESUME, IDCANCEL, IDC_RESUME_PAGE}},
  };
  if (kModel.winder_question) templates.push_back({IDD_WINDER, {IDC_WINDER_RESUME, IDCANCEL}});
  // Each shown as the program shows it, found by the scripted user by its template (and pictured
  // under ORBELL_UI_SHOTS).
  for (const Template& t : templates) {
    INT_PTR result = 0;
    Show([&] {
      // A bare CDialog has none of the program's own handlers, so a failure here points to the
      // template.
      CDialog probe(t.id);
      result = probe.DoModal();
    });
    testkit::Dialog d = testkit::Dialog::WaitFor(static_cast<int>(t.id));
    ASSERT_TRUE(d) << t.id;
    for (int id : t.controls) EXPECT_NE(d.Item(id), nullptr) << t.id << " control " << id;
    // The command is sent straight to the dialog because some templates, such as the feed ones,
    // list no Cancel button to click.
    SendMessageW(d.hwnd(), WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(d.WaitClosed());
    worker_.join();
    EXPECT_EQ(result, IDCANCEL);
  }
  std::vector<UINT> missing = {IDD_STAMP_CHECK, IDD_INK_CHECK, IDD_STAMP_PRINT, IDD_PRINTING_ALT};
  if (!kModel.winder_question) missing.push_back(IDD_WINDER);
  for (UINT id : missing) {
    // Resource type 5 is RT_DIALOG, and the null module means the running test program itself.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)), nullptr) << id;
  }
  CString reverse;
  EXPECT_EQ(reverse.LoadString(IDS_PRINTING_REVERSE), kModel.print_modes ? TRUE : FALSE);
}

}  // namespace
