// Menus from the program's resources and a window's system menu; cursors and images.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/dialog_control.h>
#include <winplat/ui_agent_control.h>

#include "dialog_test_util.h"
#include "testkit/machine_test.h"

namespace {

using namespace user_test;

// Checks the Win32 menu, cursor and icon calls against handles that the tests load or create
// themselves. The menu tests read resource 141, change its items, run it as a popup answered first
// by a dialog observer and then by an agent rule, and follow a window's system menu from its first
// copy to the window's end. The cursor test compares shared handles and images loaded by type.
// Failing calls are preceded by SetLastError(0xDEAD), so the code checked afterwards must come
// from the call itself.
class MenuTest : public testkit::MachineTest {};

TEST_F(MenuTest, AMenuResourceBecomesMenusWithItemsAndPopups) {
  HMENU menu = LoadMenuW(self(), MAKEINTRESOURCEW(141));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  HMENU tape = GetSubMenu(menu, 0);
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(GetMenuItemCount(tape), 3);
  EXPECT_EQ(GetMenuItemID(tape, 0), 301u);
  EXPECT_EQ(GetMenuItemID(menu, 0), UINT(-1));  // a popup has no command
  EXPECT_EQ(GetSubMenu(menu, 1), nullptr);
  EXPECT_TRUE(GetMenuState(tape, 1, MF_BYPOSITION) & MF_SEPARATOR);
  // For a popup the state carries its item count in the high byte: three items give (3 << 8) |
  // MF_POPUP, which is 0x310.
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), UINT((3 << 8) | MF_POPUP));
  // By command the popups are searched too; each change answers the state before it.
  EXPECT_EQ(GetMenuState(menu, 302, MF_BYCOMMAND), UINT{MF_GRAYED});
  EXPECT_EQ(EnableMenuItem(menu, 302, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(menu, 302, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  // The answer -1 means that no item has this command; a found item gives its earlier state
  // instead.
  EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(CheckMenuItem(menu, 303, MF_BYCOMMAND | MF_UNCHECKED), DWORD{MF_CHECKED});
  // Position 1 of the top level is the item with command 303: the line before unchecked it by
  // command, this one checks it by position, and the next finds 303 checked again.
  EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYPOSITION | MF_CHECKED), DWORD{MF_UNCHECKED});
  EXPECT_EQ(GetMenuState(menu, 303, MF_BYCOMMAND), UINT{MF_CHECKED});
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(menu));
  // Destroying a menu takes its popups with it, so the handle got from GetSubMenu dies too and
  // needs no DestroyMenu of its own.
  EXPECT_FALSE(IsMenu(tape));
  SetLastError(0xDEAD);
  EXPECT_FALSE(DestroyMenu(menu));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_MENU_HANDLE});
  SetLastError(0xDEAD);
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_MENU_HANDLE});
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadMenuW(self(), MAKEINTRESOURCEW(142)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
}

TEST_F(MenuTest, APopupMenuWaitsForAPickOfAnEnabledCommand) {
  HMENU menu = LoadMenuW(self(), MAKEINTRESOURCEW(141));
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::u16string items;
  // TrackPopupMenu does not return until a command is picked, so the pick has to come from inside
  // the call, through this observer. Returning false leaves dialogs of other kinds alone.
  winplat::SetDialogObserver([&](const winplat::ShownDialog& d) {
    if (d.kind != "menu") return false;
    items = d.text;
    SendMessageW(d.hwnd, WM_COMMAND, 302, 0);  // grayed: nobody can pick it
    SendMessageW(d.hwnd, WM_COMMAND, 301, 0);
    return true;
  });
  // The result 301 shows that the sent 302 was ignored: had the grayed item counted, the first
  // command to arrive would have ended the menu.
  EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON | TPM_RETURNCMD, 5, 5, 0, owner, nullptr), 301);
  // The popup's three items are 301, a separator and the grayed 302, and the text given to the
  // observer names just the one that can be picked.
  EXPECT_EQ(items, u"&Feed");
  // The lambda refers to a local of this test, so it is taken out before the part answered by the
  // rule.
  winplat::SetDialogObserver(nullptr);

  // The machine's rule picks the command; without TPM_RETURNCMD it comes to the owner as WM_COMMAND.
  winplat::AgentRule rule;
  rule.kind = "menu";
  rule.answer = 303;
  winplat::AddAgentRule(rule);
  // Without TPM_RETURNCMD the result tells success, not the command, so the pick has to be read
  // from the owner's queue.
  EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(m.wParam, 303u);
  auto log = winplat::ReadUiLog();
  // Both runs are logged: entry 0 is the observer's pick and entry 1 the rule's.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].kind, "menu");
  EXPECT_EQ(log[1].by, "rule 1");
  SetLastError(0xDEAD);
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x77), TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_MENU_HANDLE});
  DestroyMenu(menu);
  DestroyWindow(owner);
}

TEST_F(MenuTest, TheSystemMenuIsTheWindowsOwnAndRevertsToItsMadeState) {
  HWND w = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_SYSMENU, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), UINT{MF_ENABLED});
  EXPECT_EQ(EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), UINT{MF_GRAYED});
  // Passing TRUE throws away the window's changed copy and returns null; the next call with FALSE
  // makes a new one, in which SC_CLOSE is enabled again.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(w, FALSE);
  EXPECT_EQ(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND), UINT{MF_ENABLED});
  DestroyWindow(w);
  // The system menu belongs to the window and goes with it, so the test does not destroy it.
  EXPECT_FALSE(IsMenu(fresh));
  SetLastError(0xDEAD);
  EXPECT_EQ(GetSystemMenu(w, FALSE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

}  // namespace

namespace {

class CursorTest : public testkit::MachineTest {};

TEST_F(CursorTest, SystemCursorsAndImagesByType) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // System cursors are shared, so loading the same one twice gives the same handle.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorW(nullptr, IDC_WAIT), arrow);
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
  SetCursor(arrow);
  // SetCursor returns the cursor that was set before, which is how the call above is checked.
  EXPECT_EQ(SetCursor(nullptr), arrow);

  // The module's own icon (a 1 x 1 image) through LoadImageW as through LoadIconW.
  HICON icon = static_cast<HICON>(LoadImageW(user_test::self(), MAKEINTRESOURCEW(701), IMAGE_ICON, 0, 0, 0));
  EXPECT_NE(icon, nullptr);
  DestroyIcon(icon);
  // LR_SHARED asks for the shared system icon instead of a new copy, so both calls can be compared
  // by handle.
  EXPECT_EQ(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, 0, 0, LR_SHARED), LoadIconW(nullptr, IDI_APPLICATION));
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadImageW(user_test::self(), MAKEINTRESOURCEW(702), IMAGE_ICON, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
  SetLastError(0xDEAD);
  // The type 7 is none of the IMAGE_ constants, so the call fails on its parameter even though the
  // icon's name is valid.
  EXPECT_EQ(LoadImageW(nullptr, IDI_APPLICATION, 7, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

}  // namespace
