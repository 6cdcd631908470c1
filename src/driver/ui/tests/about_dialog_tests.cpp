// The About box as a person sees it: its texts, and Enter or Escape closing it with OK.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "driver/common/model.h"
#include "driver/common/module_info.h"
#include "driver/common/tests/model_suite.h"
#include "driver/ui/about_dialog.h"
#include "testkit/machine_test.h"
#include "testkit/scripted_user.h"

namespace {

class MODEL_SUITE(AboutDialog) : public testkit::MachineTest {
 protected:
  testkit::RobotAnswers robot_;
};

TEST_F(MODEL_SUITE(AboutDialog), ShowsTheDriverNameAndVersionAndClosesWithOk) {
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    INT_PTR result = 0;
    std::thread worker([&] { result = ShowAboutDialog(GetDriverModule(), nullptr, 0); });
    testkit::Dialog about = testkit::Dialog::WaitFor(kAboutDialogId);
    EXPECT_TRUE(about) << key;
    if (about) {
      EXPECT_EQ(about.Caption(), u"About...");
      EXPECT_EQ(about.Text(251), kModelA ? u"ORBELL VT-M3100 Printer Driver" : u"ORBELL VT-M220 Printer Driver");
      EXPECT_EQ(about.Text(252), u"Version - 5.53");
      EXPECT_EQ(about.Text(1), u"OK");
      EXPECT_TRUE(about.Press(key)) << key;
    }
    worker.join();
    EXPECT_EQ(result, IDOK) << key;
  }
}

}  // namespace
