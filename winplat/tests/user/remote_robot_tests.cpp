// A person at a dialog of another program: SeeWindow reads what it shows through the window's own
// process, UserClickItem clicks one of its buttons there, through the same input as UserClick.
#include <gtest/gtest.h>
#include <winplat/ui_robot_control.h>

#include <algorithm>

#include "robot_form.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

using namespace control_test;

constexpr DWORD kAnswerMs = 10000;

// A program of its own showing the form as a modal dialog; its exit code is the dialog's result.
TESTKIT_CHILD(shows_the_form) {
  TemplateBytes t = form();
  Seen seen;
  return static_cast<int>(DialogBoxIndirectParamW(nullptr, t.get(), nullptr, form_proc, reinterpret_cast<LPARAM>(&seen)));
}

HWND WaitForWindow(const char16_t* caption) {
  HWND shown = nullptr;
  for (int i = 0; i < 2000 && !shown; ++i) {
    shown = FindWindowW(nullptr, caption);
    if (!shown) Sleep(5);
  }
  return shown;
}

const winplat::SeenControl* Control(const winplat::SeenWindow& w, int id) {
  auto it = std::find_if(w.controls.begin(), w.controls.end(), [id](const auto& c) { return c.id == id; });
  return it == w.controls.end() ? nullptr : &*it;
}

class RemoteRobotTest : public testkit::MachineTest {};

TEST_F(RemoteRobotTest, ADialogOfAnotherProgramIsSeenAndAnswered) {
  testkit::ChildProcess child = testkit::start_child("shows_the_form");
  HWND form = WaitForWindow(u"Robot form");
  ASSERT_NE(form, nullptr);
  auto seen = winplat::SeeWindow(form, kAnswerMs);
  ASSERT_TRUE(seen) << GetLastError();
  EXPECT_EQ(seen->caption, u"Robot form");
  const struct {
    int id;
    const char16_t* text;
    bool enabled;
  } expected[] = {{kTick, u"Tick", true}, {kLocked, u"Locked", false}, {IDOK, u"OK", true}, {IDCANCEL, u"Cancel", true}};
  for (const auto& e : expected) {
    const winplat::SeenControl* c = Control(*seen, e.id);
    ASSERT_NE(c, nullptr) << e.id;
    EXPECT_EQ(c->text, e.text) << e.id;
    EXPECT_EQ(c->cls, u"Button") << e.id;
    EXPECT_TRUE(c->visible) << e.id;
    EXPECT_EQ(c->enabled, e.enabled) << e.id;
  }
  // A control the person cannot use, and one that is not there, are refused; the form stays.
  EXPECT_EQ(winplat::UserClickItem(form, kLocked, kAnswerMs), "the control is disabled");
  EXPECT_EQ(winplat::UserClickItem(form, 999, kAnswerMs), "the window has no control 999");
  EXPECT_EQ(winplat::UserClickItem(form, IDCANCEL, kAnswerMs), "");
  EXPECT_EQ(child.wait(), IDCANCEL);
}

TEST_F(RemoteRobotTest, AWindowThatIsGoneIsNotSeen) {
  HWND none = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0001));
  SetLastError(0xDEAD);
  EXPECT_FALSE(winplat::SeeWindow(none, 100));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  EXPECT_EQ(winplat::UserClickItem(none, IDOK, 100), "the window is gone");
}

}  // namespace
