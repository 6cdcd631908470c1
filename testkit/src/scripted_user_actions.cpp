// The scripted user's actions: the platform's user input on the dialog's controls, a refusal failing
// the test.
#include <gtest/gtest.h>
#include <winplat/ui_robot_control.h>

#include <string>

#include "testkit/scripted_user.h"

namespace testkit {
namespace {

// Turns the platform's answer into a test result: an empty `why` means the action went through,
// any other text is the refusal and is added to the failure.
bool done(const std::string& why, const char* action, int id) {
  if (why.empty()) return true;
  ADD_FAILURE() << action << " " << id << ": " << why;
  return false;
}

}  // namespace

// Records the failure itself when the dialog is gone or lacks the control, so the actions below
// just return false on null and each problem is reported once.
HWND Dialog::control(int id, const char* action) const {
  if (!hwnd_ || !IsWindow(hwnd_)) {
    ADD_FAILURE() << action << " " << id << ": the dialog is not open";
    return nullptr;
  }
  HWND c = GetDlgItem(hwnd_, id);
  if (!c) ADD_FAILURE() << action << ": the dialog has no control " << id;
  return c;
}

bool Dialog::Click(int id) {
  HWND c = control(id, "click");
  return c && done(winplat::UserClick(c), "click", id);
}

bool Dialog::Check(int id, bool ticked) {
  HWND c = control(id, "check");
  return c && done(winplat::UserCheck(c, ticked), "check", id);
}

bool Dialog::Select(int id, int index) {
  HWND c = control(id, "select");
  return c && done(winplat::UserSelect(c, index), "select", id);
}

bool Dialog::Select(int id, std::u16string_view text) {
  HWND c = control(id, "select");
  return c && done(winplat::UserSelectText(c, text), "select", id);
}

bool Dialog::SelectTab(int id, int index) {
  HWND c = control(id, "select tab");
  return c && done(winplat::UserSelectTab(c, index), "select tab", id);
}

bool Dialog::Type(int id, std::u16string_view text) {
  HWND c = control(id, "type");
  return c && done(winplat::UserType(c, text), "type", id);
}

bool Dialog::Spin(int id, int steps) {
  HWND c = control(id, "spin");
  return c && done(winplat::UserSpin(c, steps), "spin", id);
}

bool Dialog::Slide(int id, int pos) {
  HWND c = control(id, "slide");
  return c && done(winplat::UserSlide(c, pos), "slide", id);
}

// Goes to the dialog's window, not to one control, so control() is not used. The key code takes
// the id's place in the failure text: a refused VK_F1 reads "press key 112".
bool Dialog::Press(WPARAM vk) { return done(winplat::UserPress(hwnd_, vk), "press key", static_cast<int>(vk)); }

bool Dialog::RightClick(int id) {
  HWND c = control(id, "right-click");
  return c && done(winplat::UserRightClick(c), "right-click", id);
}

// Only the x coordinate appears in the failure text.
bool Dialog::RightClickAt(POINT screen) {
  return done(winplat::UserRightClickAt(hwnd_, screen), "right-click at", static_cast<int>(screen.x));
}

bool Dialog::Help() {
  // A sheet's page is a child window, so the key goes to its top-level window. If none is found,
  // the dialog's own handle is used.
  HWND root = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr;
  return done(winplat::UserPress(root ? root : hwnd_, VK_F1), "press F1", 0);
}

// The rectangle stays all zero when the control is missing, and no failure is recorded.
RECT Dialog::ScreenRect(int id) const {
  RECT r{};
  if (HWND c = Item(id)) GetWindowRect(c, &r);
  return r;
}

bool Dialog::Close() { return done(winplat::UserClose(hwnd_), "close", 0); }

}  // namespace testkit
