// Context help in the window manager: help ids from the dialog template, the right button's
// WM_CONTEXTMENU and F1's WM_HELP as a dialog gets them, and a popup menu answered by the scripted user.
#include <gtest/gtest-spi.h>
#include <winplat/menu_control.h>

#include <mutex>
#include <thread>

#include "dialog_test_util.h"
#include "testkit/machine_test.h"
#include "testkit/scripted_user.h"

namespace {

// Drives dialog template 103 by robot input and checks the help and context menu messages that
// reach its procedure. Three of the tests run the modal dialog on a worker thread, because
// DialogBoxParamW blocks until the dialog ends, while the test thread clicks and presses keys.
// Messages pass through handler_ to hear(), which writes them into heard_ for the test thread to
// compare. A test that calls Open() has to close the dialog itself, since TearDown waits for the
// worker to finish.
constexpr int kEdit = 1101, kLabel = 1102, kOff = 1103, kGroup = 1104;

struct Heard {
  std::mutex lock;
  // Filled on the dialog's thread and read on the test thread, so access to the records goes
  // through lock.
  std::vector<std::pair<HWND, POINT>> menus;  // WM_CONTEXTMENU: the window and the point
  std::vector<HELPINFO> helps;
  // Set before Open() starts the worker; hear() reads it without the lock and relies on that
  // order.
  bool track = false;  // answer WM_CONTEXTMENU with the popup of menu 141
  // What TrackPopupMenu returned, in call order: the chosen command id, or 0 for a menu that was
  // dismissed.
  std::vector<int> picked;
};

class ContextHelpTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The record of tracked menus outlives a single menu, so it is emptied here; the popup test
    // counts exactly two entries.
    winplat::ClearTrackedMenus();
    handler_ = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<INT_PTR> { return hear(h, msg, wp, lp); };
  }
  void TearDown() override {
    // The worker uses handler_ and heard_, so it must be done before the fixture goes away, and
    // destroying a joinable std::thread would end the program. The test that never calls Open()
    // has nothing to join.
    if (worker_.joinable()) worker_.join();
    MachineTest::TearDown();
  }
  // Runs on the dialog's thread. A value means the message was handled here, nullopt that it was
  // not.
  std::optional<INT_PTR> hear(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Escape reaches a dialog as the command IDCANCEL, which is how the tests' closing key press
    // ends it.
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
      EndDialog(h, LOWORD(wp));
      return TRUE;
    }
    if (msg == WM_CONTEXTMENU) {
      // The coordinates are signed 16-bit values: without the cast to short, a word of 0xFFFB
      // would read as 65531 instead of -5.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      {
        // The inner block gives up the lock before the popup opens. TrackPopupMenu blocks until
        // the menu is answered, and the mutex is not recursive, so the second guard below would
        // deadlock if this one were still held.
        std::lock_guard g(heard_.lock);
        heard_.menus.emplace_back(reinterpret_cast<HWND>(wp), p);
      }
      if (heard_.track) {
        HMENU menu = LoadMenuW(user_test::self(), MAKEINTRESOURCEW(141));
        // TPM_RETURNCMD makes the chosen id the return value instead of a WM_COMMAND to the owner.
        // The owner is the window that was clicked, which the popup test checks in the record.
        int got = TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_RETURNCMD, p.x, p.y, 0,
                                 reinterpret_cast<HWND>(wp), nullptr);
        // Destroys the submenu along with the loaded menu, so the live menu count can return to
        // its starting value.
        DestroyMenu(menu);
        std::lock_guard g(heard_.lock);
        heard_.picked.push_back(got);
      }
      return TRUE;
    }
    if (msg == WM_HELP) {
      std::lock_guard g(heard_.lock);
      // Copies the structure, because the pointer in lp is only good while the message is being
      // handled.
      heard_.helps.push_back(*reinterpret_cast<HELPINFO*>(lp));
      return TRUE;
    }
    return std::nullopt;
  }
  // Starts the modal dialog on the worker and waits until the robot finds it by its template
  // number. The address of handler_ stays valid because TearDown joins before the members are
  // destroyed.
  testkit::Dialog Open() {
    worker_ = std::thread([this] {
      DialogBoxParamW(user_test::self(), MAKEINTRESOURCEW(103), nullptr, user_test::test_dialog_proc,
                      user_test::param(&handler_));
    });
    return testkit::Dialog::WaitFor(103);
  }
  static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  testkit::RobotAnswers robot_;
  user_test::DialogHandler handler_;
  Heard heard_;
  std::thread worker_;
};

TEST_F(ContextHelpTest, TemplateHelpIdsAreTheWindowsOwnAndCanBeChanged) {
  HWND dlg = CreateDialogParamW(user_test::self(), MAKEINTRESOURCEW(103), nullptr, user_test::test_dialog_proc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetWindowContextHelpId(dlg), 7000u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, kEdit)), 7101u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, kLabel)), 7102u);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, IDOK)), 0u);
  EXPECT_EQ(GetWindowLongPtrW(dlg, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, WS_EX_CONTEXTHELP);
  // A marker value: finding it unchanged afterwards shows that a successful call leaves the last
  // error alone.
  SetLastError(0xDEAD);
  EXPECT_TRUE(SetWindowContextHelpId(GetDlgItem(dlg, IDOK), 42));
  EXPECT_EQ(GetLastError(), 0xDEADu);
  EXPECT_EQ(GetWindowContextHelpId(GetDlgItem(dlg, IDOK)), 42u);
  // From here on the handle is stale, so reading answers 0 and setting fails, both with an invalid
  // handle error. The 0 alone would look like a window without a help id, as IDOK was above.
  DestroyWindow(dlg);
  SetLastError(0xDEAD);
  EXPECT_EQ(GetWindowContextHelpId(dlg), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  SetLastError(0xDEAD);
  EXPECT_FALSE(SetWindowContextHelpId(dlg, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(ContextHelpTest, ARightClickReachesTheDialogFromTheWindowUnderIt) {
  testkit::Dialog d = Open();
  ASSERT_TRUE(d);
  HWND edit = d.Item(kEdit);
  RECT e = d.ScreenRect(kEdit), group = d.ScreenRect(kGroup);
  // Statics and group boxes are transparent to the mouse, so the dialog behind them is the window
  // reported. A rectangle's right edge is exclusive and its left edge inclusive, which is why
  // e.right misses the edit and e.left hits it.
  struct Case {
    const char* what;
    POINT at;
    HWND expected;
  } const cases[] = {
      {"the edit", Centre(e), edit},
      {"a static lets it through", Centre(d.ScreenRect(kLabel)), d.hwnd()},
      {"a disabled button leaves it to its parent", Centre(d.ScreenRect(kOff)), d.hwnd()},
      {"a group box lets it through", POINT{group.left + 2, group.bottom - 2}, d.hwnd()},
      {"the edit's right edge is outside it", POINT{e.right, e.top}, d.hwnd()},
      {"the edit's left edge is inside it", POINT{e.left, e.top}, edit},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(d.RightClickAt(c.at)) << c.what;
    std::lock_guard g(heard_.lock);
    ASSERT_FALSE(heard_.menus.empty()) << c.what;
    EXPECT_EQ(heard_.menus.back().first, c.expected) << c.what;
    EXPECT_EQ(heard_.menus.back().second.x, c.at.x) << c.what;
    EXPECT_EQ(heard_.menus.back().second.y, c.at.y) << c.what;
  }
  EXPECT_TRUE(d.RightClick(kEdit));
  EXPECT_EQ(heard_.menus.back().first, edit);
  EXPECT_EQ(heard_.menus.back().second.x, Centre(e).x);
  // Six points plus the click by id make seven records, so no click was reported twice.
  EXPECT_EQ(heard_.menus.size(), std::size(cases) + 1);
  // The robot reports its refusal as a test failure, which the macro catches and matches by text.
  // Clicking the disabled button by id is refused, although clicking its point above was allowed.
  EXPECT_NONFATAL_FAILURE(d.RightClick(kOff), "disabled");
  EXPECT_NONFATAL_FAILURE(d.RightClickAt(POINT{-5, -5}), "outside");
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(d.WaitClosed());
}

TEST_F(ContextHelpTest, F1SendsHelpForTheFocusedControl) {
  testkit::Dialog d = Open();
  ASSERT_TRUE(d);
  ASSERT_TRUE(d.Click(kEdit));  // the edit takes the focus
  ASSERT_TRUE(d.Help());
  {
    std::lock_guard g(heard_.lock);
    ASSERT_EQ(heard_.helps.size(), 1u);
    const HELPINFO& h = heard_.helps[0];
    EXPECT_EQ(h.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(h.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(h.iCtrlId, kEdit);
    EXPECT_EQ(h.hItemHandle, d.Item(kEdit));
    // The id that the template gives the edit, carried along in the F1 message.
    EXPECT_EQ(h.dwContextId, 7101u);
  }
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(d.WaitClosed());
}

TEST_F(ContextHelpTest, APopupMenuIsPickedOrDismissedByTheScriptedUserAndRecorded) {
  heard_.track = true;
  testkit::Dialog d = Open();
  ASSERT_TRUE(d);
  // Taken once the dialog is up, so menus that already exist are on both sides of the later
  // comparison.
  const size_t menus_before = winplat::LiveMenuCount();
  RECT e = d.ScreenRect(kEdit);
  ASSERT_TRUE(d.RightClick(kEdit));
  testkit::PopupMenu menu = testkit::PopupMenu::WaitFor();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu.Items(), std::vector<std::u16string>{u"&Feed"});
  // Neither refused pick closes the menu: the pick of 301 below still finds it open.
  EXPECT_NONFATAL_FAILURE(menu.Pick(302), "greyed");
  EXPECT_NONFATAL_FAILURE(menu.Pick(999), "no command 999");
  ASSERT_TRUE(menu.Pick(301));
  EXPECT_TRUE(testkit::PopupMenu::NoneOpen());
  // The label lets the click through, so this second popup belongs to the dialog and not to the
  // edit.
  ASSERT_TRUE(d.RightClickAt(Centre(d.ScreenRect(kLabel))));
  ASSERT_TRUE(testkit::PopupMenu::WaitFor().Dismiss());
  {
    std::lock_guard g(heard_.lock);
    EXPECT_EQ(heard_.picked, (std::vector<int>{301, 0}));
  }
  EXPECT_EQ(winplat::LiveMenuCount(), menus_before);
  auto tracked = winplat::TrackedMenus();
  ASSERT_EQ(tracked.size(), 2u);
  // Resource 141, submenu 0: the same pair hear() passes to LoadMenuW and GetSubMenu.
  EXPECT_EQ(tracked[0].source, u"#141/0");
  ASSERT_EQ(tracked[0].items.size(), 3u);
  EXPECT_EQ(tracked[0].items[0].id, 301u);
  EXPECT_EQ(tracked[0].items[0].text, u"&Feed");
  EXPECT_TRUE(tracked[0].items[1].flags & MF_SEPARATOR);
  EXPECT_TRUE(tracked[0].items[2].flags & MF_GRAYED);
  EXPECT_EQ(tracked[0].flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_RETURNCMD));
  EXPECT_EQ(tracked[0].point.x, Centre(e).x);
  EXPECT_EQ(tracked[0].point.y, Centre(e).y);
  EXPECT_EQ(tracked[0].owner, d.Item(kEdit));
  EXPECT_EQ(tracked[0].result, 301);
  EXPECT_EQ(tracked[1].owner, d.hwnd());
  EXPECT_EQ(tracked[1].result, 0);
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(d.WaitClosed());
}

}  // namespace
