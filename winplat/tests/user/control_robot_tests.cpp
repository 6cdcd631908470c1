// The scripted user on a real modal dialog: each action reaches the controls as input on the dialog's
// thread, and a control the person could not use (disabled, hidden, under a modal child) fails.
#include <gtest/gtest-spi.h>

#include <cstring>
#include <thread>

#include "control_test_util.h"
#include "robot_form.h"
#include "testkit/scripted_user.h"

namespace {

using namespace control_test;

// Plays a user on the test's thread against a modal dialog that runs on a second thread. run()
// starts that thread and passes the form the address of seen_; the test finds the dialog by its
// caption and works its controls through testkit::Dialog. Both threads use seen_, so a test closes
// the dialog, joins the worker and only then reads the results.
class RobotTest : public ControlTest {
 protected:
  void run() {
    worker_ = std::thread([this] {
      // The template must outlive the dialog's creation; as a local it does, because the modal
      // call returns only after the dialog has ended.
      TemplateBytes t = form();
      seen_.result = DialogBoxIndirectParamW(nullptr, t.get(), nullptr, form_proc, reinterpret_cast<LPARAM>(&seen_));
    });
  }
  void TearDown() override {
    // A std::thread destroyed while joinable terminates the program, so a worker the test did not
    // join is joined here. The check skips one already joined or never started.
    if (worker_.joinable()) worker_.join();
    ControlTest::TearDown();
  }
  std::thread worker_;
  Seen seen_;
};

TEST_F(RobotTest, APersonFillsTheFormAndPressesEnter) {
  run();
  testkit::Dialog d = testkit::Dialog::WaitForCaption(u"Robot form");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.Check(kTick));
  EXPECT_TRUE(d.Check(kTick));  // already ticked: nothing to do
  // The letter is typed as well but does not stay in the edit, which then reads 42.
  EXPECT_TRUE(d.Type(kNumber, u"4a2"));
  EXPECT_TRUE(d.Select(kWidth, u"9mm"));
  EXPECT_EQ(d.Text(kNumber), u"42");
  EXPECT_TRUE(d.Checked(kTick));
  EXPECT_EQ(d.Selection(kWidth), 1);
  EXPECT_EQ(d.Items(kWidth), (std::vector<std::u16string>{u"6mm", u"9mm", u"12mm"}));
  EXPECT_TRUE(d.Press(VK_RETURN));
  EXPECT_TRUE(d.WaitClosed());
  // WaitClosed() only tells that the window is gone; the worker may still be storing the result.
  // The join makes its writes to seen_ complete and visible here.
  worker_.join();
  EXPECT_EQ(seen_.result, IDOK);
  EXPECT_TRUE(seen_.ticked);
  EXPECT_EQ(seen_.number, u"42");
  EXPECT_EQ(seen_.number_at_kill_focus, u"42");  // typing ended by leaving the edit
  EXPECT_EQ(seen_.width, 1);
}

TEST_F(RobotTest, EscapeCancels) {
  run();
  testkit::Dialog d = testkit::Dialog::WaitForCaption(u"Robot form");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(seen_.result, IDCANCEL);
}

TEST_F(RobotTest, WhatAPersonCannotUseFailsTheTest) {
  run();
  testkit::Dialog d = testkit::Dialog::WaitForCaption(u"Robot form");
  ASSERT_TRUE(d);
  EXPECT_NONFATAL_FAILURE(d.Click(kLocked), "disabled");
  ShowWindow(d.Item(kTick), SW_HIDE);
  EXPECT_NONFATAL_FAILURE(d.Check(kTick), "hidden");
  EXPECT_NONFATAL_FAILURE(d.Click(99), "no control 99");

  // "More" opens a nested modal dialog: the form is out of reach until it closes.
  EXPECT_TRUE(d.Click(kNested));
  testkit::Dialog nested = testkit::Dialog::WaitForCaption(u"Nested");
  ASSERT_TRUE(nested);
  EXPECT_NONFATAL_FAILURE(d.Click(IDOK), "modal child");
  EXPECT_TRUE(nested.Click(IDOK));
  EXPECT_TRUE(nested.WaitClosed());
  EXPECT_TRUE(d.Click(IDCANCEL));
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(seen_.result, IDCANCEL);
}

TEST_F(RobotTest, NoDialogIsAFailureAfterTheWait) {
  EXPECT_NONFATAL_FAILURE(testkit::Dialog::WaitForCaption(u"Never shown", 50), "no dialog captioned Never shown");
}

}  // namespace

namespace {

using namespace control_test;

TEST_F(RobotTest, AMessageBoxFromAClickIsAnsweredByTheRobot) {
  testkit::RobotAnswers robot_answers;
  run();
  testkit::Dialog d = testkit::Dialog::WaitForCaption(u"Robot form");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.Click(kAsk));  // returns with the box open on the dialog's thread
  EXPECT_NONFATAL_FAILURE(d.Click(kTick), "modal child");
  EXPECT_TRUE(testkit::AnswerMessageBox(u"Feed the tape", IDNO));
  EXPECT_TRUE(d.Click(IDOK));
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(seen_.asked, IDNO);
}

TEST_F(RobotTest, SpinSlideAndTabReachTheirControls) {
  Settings settings;
  INT_PTR result = 0;
  // This form has its own template and procedure, so run() does not fit. The worker writes result
  // and settings by reference, and they are read only after its join.
  std::thread worker([&] {
    TemplateBytes t = second_form();
    result = DialogBoxIndirectParamW(nullptr, t.get(), nullptr, second_proc, reinterpret_cast<LPARAM>(&settings));
  });
  testkit::Dialog d = testkit::Dialog::WaitForCaption(u"Robot settings");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.Spin(kSpin, 4));  // 3 -> 7, shown in the buddy
  EXPECT_EQ(d.Text(kCount), u"7");
  EXPECT_TRUE(d.Spin(kSpin, -9));  // stops at 0
  EXPECT_EQ(d.Text(kCount), u"0");
  // 7 - 9 stopped at 0, so 2 more gives 2. Had the position really gone to -2, this would end at
  // 0, and the count checked below would differ.
  EXPECT_TRUE(d.Spin(kSpin, 2));
  EXPECT_TRUE(d.Slide(kLevel, 60));
  EXPECT_NONFATAL_FAILURE(d.Slide(kLevel, 101), "outside");
  EXPECT_TRUE(d.SelectTab(kPages, 2));
  EXPECT_EQ(d.Selection(kPages), 2);
  EXPECT_TRUE(d.Press(VK_RETURN));
  EXPECT_TRUE(d.WaitClosed());
  worker.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(settings.count, 2);
  EXPECT_EQ(settings.level, 60);
  EXPECT_EQ(settings.page, 2);
  // These are the codes of one drag: the refused slide to 101 adds none.
  EXPECT_EQ(settings.scrolls, (std::vector<int>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
}

}  // namespace

namespace {

TEST_F(RobotTest, TheCloseBoxCancelsUnlessItIsGreyed) {
  run();
  testkit::Dialog d = testkit::Dialog::WaitForCaption(u"Robot form");
  ASSERT_TRUE(d);
  // FALSE asks for this window's own copy of the system menu, so greying an item affects this
  // dialog only.
  HMENU menu = GetSystemMenu(d.hwnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_NONFATAL_FAILURE(d.Close(), "greyed");
  // The item is enabled again so that the same Close() now succeeds and the dialog ends, which the
  // worker needs before it can be joined.
  EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  EXPECT_TRUE(d.Close());
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(seen_.result, IDCANCEL);
}

}  // namespace
