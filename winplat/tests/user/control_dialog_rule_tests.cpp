// The machine's rules file answers a template dialog with steps done as a person would, and the robot
// finds a dialog by its template and writes its picture when asked to.
#include <winplat/ui_agent_control.h>

#include <cstdlib>
#include <thread>

#include "control_test_util.h"
#include "robot_form.h"
#include "testkit/scripted_user.h"
#include "testkit/ui_agent.h"

namespace {

using namespace control_test;

// Has template dialogs answered without a person, in two ways. In the first two tests an agent
// rule matching the caption performs its steps and then gives its answer, while the modal call
// runs on the test's own thread. In the last test the robot works a dialog that a second thread
// has opened.
class DialogRuleTest : public ControlTest {};

TEST_F(DialogRuleTest, ARulesStepsFillTheDialogBeforeItsAnswer) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.caption = u"Robot form";
  // The steps run in order. The number field drops the letter from 4a2, leaving 42, and the value
  // seen when the field loses the focus shows that it was left before the dialog ended.
  rule.steps = {u"check 10", u"type 11 4a2", u"select 12 12mm"};
  rule.answer = IDOK;
  winplat::AddAgentRule(rule);

  Seen seen;
  TemplateBytes t = form();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, form_proc, reinterpret_cast<LPARAM>(&seen)), IDOK);
  EXPECT_TRUE(seen.ticked);
  EXPECT_EQ(seen.number, u"42");
  EXPECT_EQ(seen.number_at_kill_focus, u"42");
  EXPECT_EQ(seen.width, 2);
}

TEST_F(DialogRuleTest, AStepThatCannotBeDoneStopsTheStepsAndIsRecorded) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.caption = u"Robot form";
  // The failing step comes first, so an unticked box 10 proves that the later step was skipped.
  // The rule's answer still closes the dialog, and just the failed step is logged.
  rule.steps = {u"click 13", u"check 10"};  // 13 is disabled
  rule.answer = IDCANCEL;
  winplat::AddAgentRule(rule);

  Seen seen;
  TemplateBytes t = form();
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, form_proc, reinterpret_cast<LPARAM>(&seen)), IDCANCEL);
  EXPECT_FALSE(seen.ticked);
  auto steps = testkit::UiLogOf("dialogstep");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].fields["step"], "click 13");
  EXPECT_EQ(steps[0].fields["error"], "the control is disabled");
}

TEST_F(DialogRuleTest, TheRobotFindsADialogByItsTemplateAndTakesItsPicture) {
  auto shots = root() / "shots";
  // Set before the worker starts, so that it is in place when the dialog appears, and removed as
  // soon as the dialog has been found.
  setenv("ORBELL_UI_SHOTS", shots.c_str(), 1);
  INT_PTR result = 0;
  std::thread worker([&] {
    result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr,
                             [](HWND d, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
                               if (msg == WM_COMMAND && LOWORD(wp) == IDOK) EndDialog(d, IDOK);
                               return msg == WM_INITDIALOG;
                             },
                             0);
  });
  testkit::Dialog d = testkit::Dialog::WaitFor(101);
  unsetenv("ORBELL_UI_SHOTS");
  EXPECT_TRUE(d);
  EXPECT_EQ(d.Caption(), u"Orbell Test");
  EXPECT_TRUE(std::filesystem::exists(shots / "dialog-101.png"));
  EXPECT_TRUE(d.Type(1002, u"Tape"));
  EXPECT_EQ(d.Text(1002), u"Tape");
  EXPECT_TRUE(d.Click(IDOK));
  EXPECT_TRUE(d.WaitClosed());
  // The worker writes result when DialogBoxParamW returns, so it may be read only after the join.
  worker.join();
  EXPECT_EQ(result, IDOK);
}

}  // namespace
