// The scripted user for in-process tests: finds a dialog a thread of this process shows and acts on
// it as a person would, through the platform's user input (<winplat/ui_robot_control.h>): the input
// messages of a mouse or keyboard, posted to the control's own thread, each action returning once that
// thread has handled them. An action on a control that is missing, hidden or disabled, or on a dialog
// under a modal child (a message box, a nested dialog), fails the test and returns false.
//
// ORBELL_UI_SHOTS=<folder>: each dialog the robot finds is also written there as a PNG
// (<template or caption>.png, then -2, -3 ... for the next ones).
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// Bounds of every wait, in real milliseconds; never reached when the program under test is right.
constexpr DWORD kDialogWaitMs = 10000;
constexpr DWORD kInputWaitMs = 10000;

class Dialog {
 public:
  explicit Dialog(HWND hwnd = nullptr) : hwnd_(hwnd) {}
  // The first visible dialog of this process made from template `id` (MAKEINTRESOURCE), or whose caption
  // contains `caption`; an empty Dialog (and a test failure) when none shows within `ms`.
  static Dialog WaitFor(int template_id, DWORD ms = kDialogWaitMs);
  static Dialog WaitForCaption(std::u16string_view caption, DWORD ms = kDialogWaitMs);

  explicit operator bool() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }
  HWND Item(int id) const;

  // A left click in the middle of the control.
  bool Click(int id);
  // Clicks the check box or radio button when its check is not `ticked` already.
  bool Check(int id, bool ticked = true);
  // Opens a combo box and clicks the item, or clicks the list box's item.
  bool Select(int id, int index);
  bool Select(int id, std::u16string_view text);
  bool SelectTab(int id, int index);
  // Clicks into the edit, selects its text, types `text` over it, then leaves with Tab.
  bool Type(int id, std::u16string_view text);
  // Clicks the up-down's up arrow `steps` times (its down arrow for negative steps).
  bool Spin(int id, int steps);
  // Drags the trackbar's thumb to the position.
  bool Slide(int id, int pos);
  // A key pressed in the dialog: VK_RETURN is the default button, VK_ESCAPE is Cancel.
  bool Press(WPARAM vk);
  // The right mouse button on the control's centre: WM_CONTEXTMENU with the control and that point in
  // screen coordinates. RightClickAt: at a screen point of the dialog, taken by the window under it
  // (statics, group boxes and hidden windows let it through; a disabled control leaves it to its
  // parent).
  bool RightClick(int id);
  bool RightClickAt(POINT screen);
  // F1: WM_HELP to the window with the focus, as the dialog manager sends it.
  bool Help();
  // The control's window rectangle in screen coordinates (empty when it is missing).
  RECT ScreenRect(int id) const;
  // The close box; fails when the dialog has none or its Close item is greyed.
  bool Close();
  // Waits until the dialog's window is gone; false (and a failure) after `ms`.
  bool WaitClosed(DWORD ms = kDialogWaitMs) const;

  std::u16string Caption() const;
  std::u16string Text(int id) const;
  LRESULT CheckState(int id) const;
  bool Checked(int id) const { return CheckState(id) == BST_CHECKED; }
  // The selection of a combo box, list box or tab control; -1 for none.
  int Selection(int id) const;
  std::vector<std::u16string> Items(int id) const;
  bool Enabled(int id) const;
  bool Visible(int id) const;
  // The dialog as a PNG file.
  bool Shot(const std::filesystem::path& png) const;

 private:
  HWND control(int id, const char* action) const;
  HWND hwnd_;
};

// The popup menu a thread of this process shows (TrackPopupMenu), answered as a person would: a click
// on one of its commands, or a click away from it. A popup shown with TPM_RETURNCMD waits for this
// while a RobotAnswers lives.
class PopupMenu {
 public:
  explicit PopupMenu(HWND hwnd = nullptr) : hwnd_(hwnd) {}
  // The first popup menu open in this process; an empty one (and a test failure) when none shows within `ms`.
  static PopupMenu WaitFor(DWORD ms = kDialogWaitMs);
  // True when no popup menu of this process is open.
  static bool NoneOpen();

  explicit operator bool() const { return hwnd_ != nullptr; }
  HWND hwnd() const { return hwnd_; }
  // The texts of the commands it offers.
  std::vector<std::u16string> Items() const;
  // Each returns once the menu has closed and its owner's thread has gone on.
  bool Pick(UINT command);
  bool Dismiss();

 private:
  HWND hwnd_;
};

// While one lives, every modal dialog and message box of this process waits for the robot: the
// machine's rules are not asked (the modal guard still ends one nobody answers).
class RobotAnswers {
 public:
  RobotAnswers();
  ~RobotAnswers();
  RobotAnswers(const RobotAnswers&) = delete;
  RobotAnswers& operator=(const RobotAnswers&) = delete;
};

// A message box of this process whose text or caption contains `text` (it is a dialog like any other)
// answered with `button` (IDOK, IDYES, ...) by a click on it. Returns once the box's end is recorded in
// ui.log, so it is for message boxes and modal dialogs, whose ends are recorded.
bool AnswerMessageBox(std::u16string_view text, int button, DWORD ms = kDialogWaitMs);

}  // namespace testkit
