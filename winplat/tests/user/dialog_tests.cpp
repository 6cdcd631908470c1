// Dialogs made from the program's own templates: items, placement in dialog units, the dialog's data,
// focus and keys, and the item helpers.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/dialog_control.h>

#include <string>
#include <vector>

#include "dialog_test_util.h"
#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Creates dialogs from templates in the test executable and checks what the dialog manager does
// with them. Most tests pass the address of a DialogHandler as the init parameter;
// test_dialog_proc stores it at WM_INITDIALOG and forwards messages to it, so the handler must
// outlive its dialog. A handler that returns nullopt, or an empty one, leaves the default answer.
// The dialogs that get created are modeless, so the tests send messages and keys straight to them
// without running a loop, and destroy them at the end.
class DialogTest : public testkit::MachineTest {};

TEST_F(DialogTest, TheTemplatesItemsAreListedInOrder) {
  auto items = winplat::DialogTemplateItems(self(), MAKEINTRESOURCEW(101));
  std::vector<DWORD> ids;
  for (const auto& i : items) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<DWORD>{1001, 1002, 1003, 1004, IDOK, IDCANCEL}));
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[1].cls, u"Edit");
  EXPECT_EQ(items[2].cls, u"Button");
  EXPECT_EQ(items[2].text, u"Tick");
  EXPECT_FALSE(items[3].style & WS_VISIBLE);
  // A marker value in the last error shows that the code read afterwards was set by the call under
  // test and not left over from an earlier one.
  SetLastError(0xDEAD);
  EXPECT_TRUE(winplat::DialogTemplateItems(self(), MAKEINTRESOURCEW(999)).empty());
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
}

TEST_F(DialogTest, ItemsArePlacedInDialogUnitsOfTheTemplatesFont) {
  // An empty function: test_dialog_proc tests it before calling, so the dialog runs on default
  // answers alone.
  DialogHandler none;
  HWND dlg = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&none));
  ASSERT_NE(dlg, nullptr);
  // 9 points: a cell of 12 pixels, 6 wide; x = dlu * 6 / 4, y = dlu * 12 / 8.
  RECT r{};
  // The client area is 200 x 100 dialog units: 200 * 6 / 4 = 300 and 100 * 12 / 8 = 150.
  GetClientRect(dlg, &r);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 150);
  // GetWindowRect answers in screen coordinates, so left and top include where the dialog stands.
  // The size does not: 150 x 21 pixels is 100 x 14 units.
  GetWindowRect(GetDlgItem(dlg, 1002), &r);
  EXPECT_EQ(r.left, 90);
  EXPECT_EQ(r.top, 15);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 36);
  // Left and right scale by the cell's width, top and bottom by its height: 10 * 6 / 4 = 15, but
  // 16 * 12 / 8 = 24.
  RECT units{4, 8, 10, 16};
  EXPECT_TRUE(MapDialogRect(dlg, &units));
  EXPECT_EQ(units.left, 6);
  EXPECT_EQ(units.top, 12);
  EXPECT_EQ(units.right, 15);
  EXPECT_EQ(units.bottom, 24);
  // Every item has the dialog's font.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
  EXPECT_NE(font, nullptr);
  char16_t text[16];
  EXPECT_EQ(GetWindowTextW(dlg, text, 16), 11);
  EXPECT_EQ(std::u16string(text), u"Orbell Test");
  EXPECT_TRUE(DestroyWindow(dlg));
}

TEST_F(DialogTest, InitDialogGetsTheParameterWhileTheDialogIsHiddenAndItsItemsExist) {
  // Starts as true so that a WM_INITDIALOG that never came would fail the check below.
  bool visible_at_init = true;
  HWND edit_at_init = nullptr;
  LPARAM got = 0;
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<INT_PTR> {
    if (msg != WM_INITDIALOG) return std::nullopt;
    visible_at_init = IsWindowVisible(h);
    edit_at_init = reinterpret_cast<HWND>(wp);
    got = lp;
    // TRUE lets the dialog manager give the focus to the control in wParam; the GetFocus check
    // below depends on it.
    return TRUE;
  };
  HWND dlg = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler));
  ASSERT_NE(dlg, nullptr);
  EXPECT_FALSE(visible_at_init);
  EXPECT_EQ(got, param(&handler));
  // wParam and the focus: the first tab stop (the static text is none).
  EXPECT_EQ(edit_at_init, GetDlgItem(dlg, 1002));
  EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1002));
  EXPECT_EQ(GetParent(GetDlgItem(dlg, IDOK)), dlg);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, IDCANCEL)), IDCANCEL);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 1004)));
  DestroyWindow(dlg);

  // A template with WS_VISIBLE is shown once WM_INITDIALOG is done.
  HWND shown = CreateDialogParamW(self(), MAKEINTRESOURCEW(102), nullptr, &test_dialog_proc, param(&handler));
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(visible_at_init);
  EXPECT_TRUE(IsWindowVisible(shown));
  DestroyWindow(shown);
}

// A dialog procedure's return value only tells whether it handled the message. The result
// SendMessageW hands back comes from DWLP_MSGRESULT, which is why the handler writes 42 there and
// then returns TRUE; returning 42 itself would not deliver it.
TEST_F(DialogTest, TheDialogsDataAndAResultThroughMsgResult) {
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    if (msg == WM_USER + 5) {
      SetWindowLongPtrW(h, DWLP_MSGRESULT, 42);
      return TRUE;
    }
    // FALSE means not handled, so the default processing answers this private message with 0.
    if (msg == WM_USER + 6) return FALSE;
    return std::nullopt;
  };
  HWND dlg = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), param(&handler));
  EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&test_dialog_proc));
  EXPECT_EQ(SendMessageW(dlg, WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(SendMessageW(dlg, WM_USER + 6, 0, 0), 0);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, ItemTextAndNumbers) {
  DialogHandler none;
  HWND dlg = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&none));
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(SetDlgItemTextW(dlg, 1002, u"abc"));
  char16_t buf[8];
  EXPECT_EQ(GetDlgItemTextW(dlg, 1002, buf, 8), 3u);
  EXPECT_EQ(std::u16string(buf), u"abc");
  // The size counts the terminator: room for 3 takes "ab" and returns 2, while the control keeps
  // its three characters.
  EXPECT_EQ(GetDlgItemTextW(dlg, 1002, buf, 3), 2u);
  EXPECT_EQ(SendDlgItemMessageW(dlg, 1002, WM_GETTEXTLENGTH, 0, 0), 3);

  // The table walks the edges of GetDlgItemInt: blanks around a number are accepted, a minus sign
  // only when signed, and trailing letters or no digits at all are refused. 4294967295 is the
  // largest unsigned value and one more overflows; 2147483648 is one past the signed maximum. A
  // refusal gives 0, so only the flag tells it from a real zero.
  struct Case {
    const char16_t* text;
    BOOL is_signed;
    BOOL translated;
    UINT value;
  } cases[] = {
      {u"123", FALSE, TRUE, 123},       {u" 7 ", FALSE, TRUE, 7},         {u"-5", TRUE, TRUE, static_cast<UINT>(-5)},
      {u"-5", FALSE, FALSE, 0},         {u"12a", FALSE, FALSE, 0},        {u"", FALSE, FALSE, 0},
      {u"4294967295", FALSE, TRUE, 0xFFFFFFFFu}, {u"4294967296", FALSE, FALSE, 0}, {u"2147483648", TRUE, FALSE, 0},
  };
  for (const auto& c : cases) {
    SetDlgItemTextW(dlg, 1002, c.text);
    // 2 is neither TRUE nor FALSE, so a call that left the flag unwritten would fail the
    // comparison.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, 1002, &ok, c.is_signed), c.value) << std::string(c.text, c.text + 3);
    EXPECT_EQ(ok, c.translated) << std::string(c.text, c.text + 3);
  }
  EXPECT_TRUE(SetDlgItemInt(dlg, 1002, static_cast<UINT>(-42), TRUE));
  GetDlgItemTextW(dlg, 1002, buf, 8);
  EXPECT_EQ(std::u16string(buf), u"-42");
  // Unsigned, the same bits are written as 4294967254, which is 4294967296 - 42. The read back
  // passes nullptr because the success flag is optional.
  EXPECT_TRUE(SetDlgItemInt(dlg, 1002, static_cast<UINT>(-42), FALSE));
  EXPECT_EQ(GetDlgItemInt(dlg, 1002, nullptr, FALSE), 4294967254u);

  SetLastError(0xDEAD);
  EXPECT_FALSE(SetDlgItemTextW(dlg, 4711, u"x"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CONTROL_ID_NOT_FOUND});
  // The old character has to vanish: for a missing item the buffer is still made an empty string.
  buf[0] = u'#';
  EXPECT_EQ(GetDlgItemTextW(dlg, 4711, buf, 8), 0u);
  EXPECT_EQ(buf[0], u'\0');
  DestroyWindow(dlg);
}

TEST_F(DialogTest, TabMovesAmongTabStopsAndEnterAndEscapePressButtons) {
  std::vector<WPARAM> commands;
  DialogHandler handler = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<INT_PTR> {
    // BN_CLICKED is 0, so a recorded wParam equals the bare control id and can be compared with
    // one.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) commands.push_back(wp);  // not the edit's focus news
    return std::nullopt;
  };
  HWND dlg = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler));
  ASSERT_NE(dlg, nullptr);
  // Builds a key press for whichever control has the focus and gives it directly to
  // IsDialogMessageW, bypassing the queue.
  auto key = [&](WPARAM k) {
    MSG m{GetFocus(), WM_KEYDOWN, k, 0, 0, {}, 0};
    return IsDialogMessageW(dlg, &m);
  };
  std::vector<int> order;
  // The focus starts on 1002. Five tabs pass Cancel and wrap round; 1001 is no tab stop and the
  // hidden 1004 is skipped.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(key(VK_TAB));
    order.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<int>{1003, IDOK, IDCANCEL, 1002, 1003}));
  // A disabled tab stop is passed over.
  EnableWindow(GetDlgItem(dlg, IDOK), FALSE);
  key(VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
  EnableWindow(GetDlgItem(dlg, IDOK), TRUE);
  // With TRUE in lParam, wParam is the handle of the control to focus; with FALSE, as below, a
  // nonzero wParam means one step back.
  EXPECT_EQ(SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, 1003)), TRUE), 0);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1003);
  SendMessageW(dlg, WM_NEXTDLGCTL, 1, FALSE);  // previous
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1002);

  // The focus is on the edit, not on a button, so Enter goes to the dialog's default button. That
  // is OK first, and 1003 once DM_SETDEFID has changed it. Escape gives IDCANCEL.
  EXPECT_TRUE(key(VK_RETURN));
  EXPECT_TRUE(key(VK_ESCAPE));
  SendMessageW(dlg, DM_SETDEFID, 1003, 0);
  EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELONG(1003, DC_HASDEFID));
  EXPECT_TRUE(key(VK_RETURN));
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDOK, IDCANCEL, 1003}));
  // A message for another window is not the dialog's.
  HWND other = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG m{other, WM_KEYDOWN, VK_TAB, 0, 0, {}, 0};
  EXPECT_FALSE(IsDialogMessageW(dlg, &m));
  DestroyWindow(other);
  DestroyWindow(dlg);
}

// A check box that keeps its state, standing in for the button control.
LRESULT CALLBACK checkable(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The property holds the check state itself in place of a handle, so there is nothing to free. A
  // window without the property reads as 0, which is BST_UNCHECKED.
  if (msg == BM_SETCHECK) {
    SetPropW(h, u"check", reinterpret_cast<HANDLE>(wp));
    return 0;
  }
  if (msg == BM_GETCHECK) return reinterpret_cast<LRESULT>(GetPropW(h, u"check"));
  return DefWindowProcW(h, msg, wp, lp);
}

TEST_F(DialogTest, CheckHelpersTalkToTheButtonsAndGroupsWrapWithinThemselves) {
  DialogHandler none;
  HWND dlg = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&none));
  ASSERT_NE(dlg, nullptr);
  // The buttons' own procedures are replaced, not chained to: everything except the two check
  // messages goes to DefWindowProcW from here on.
  for (int id : {1003, IDOK, IDCANCEL})
    SetWindowLongPtrW(GetDlgItem(dlg, id), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&checkable));
  EXPECT_TRUE(CheckDlgButton(dlg, 1003, BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1003), UINT{BST_CHECKED});
  // Checks the last id and clears the others in the range from IDOK to IDCANCEL.
  EXPECT_TRUE(CheckRadioButton(dlg, IDOK, IDCANCEL, IDCANCEL));
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDOK), UINT{BST_UNCHECKED});
  EXPECT_EQ(IsDlgButtonChecked(dlg, IDCANCEL), UINT{BST_CHECKED});
  SetLastError(0xDEAD);
  EXPECT_FALSE(CheckDlgButton(dlg, 4711, BST_CHECKED));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CONTROL_ID_NOT_FOUND});

  // Groups start at WS_GROUP: {1001, 1002, 1003} and {1004 (hidden), OK, Cancel}.
  auto next = [&](int id, BOOL previous) { return GetDlgCtrlID(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, id), previous)); };
  // Group stepping ignores tab stops, so the static 1001 takes part: after 1003 it wraps to 1001,
  // and back from 1001 to 1003. The tab step further down crosses groups instead, from 1002 back
  // to Cancel.
  EXPECT_EQ(next(1002, FALSE), 1003);
  EXPECT_EQ(next(1003, FALSE), 1001);
  EXPECT_EQ(next(1001, TRUE), 1003);
  EXPECT_EQ(next(IDOK, FALSE), IDCANCEL);
  EXPECT_EQ(next(IDCANCEL, FALSE), IDOK);  // the hidden one is passed over
  EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dlg, GetDlgItem(dlg, 1002), TRUE)), IDCANCEL);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, AMissingTemplateOrOwnerIsRefused) {
  SetLastError(0xDEAD);
  EXPECT_EQ(CreateDialogParamW(self(), MAKEINTRESOURCEW(999), nullptr, &test_dialog_proc, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
  SetLastError(0xDEAD);
  // A modal call that cannot load its template returns -1 at once and does not enter its loop.
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(999), nullptr, &test_dialog_proc, 0), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
  SetLastError(0xDEAD);
  // Template 101 exists, so the bad owner handle is the only reason left to refuse.
  EXPECT_EQ(CreateDialogParamW(self(), MAKEINTRESOURCEW(101), reinterpret_cast<HWND>(0x4321), &test_dialog_proc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  SetLastError(0xDEAD);
  HWND plain = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // The window is valid but is a plain static control, not a dialog, so there is nothing to end.
  EXPECT_FALSE(EndDialog(plain, 1));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  DestroyWindow(plain);
}

}  // namespace
