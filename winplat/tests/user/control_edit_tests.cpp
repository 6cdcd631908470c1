// Edits: WM_SETTEXT tells the parent as typing does, the limit holds for typed text, selection,
// number-only and read-only edits, and the focus notifications.
#include "control_test_util.h"

namespace {

using namespace control_test;

// Sends text to edit controls by message and by typing, and compares the content with the
// notifications the parent got. The two routes follow different rules: typing obeys the limit, the
// digit filter and the read-only style, while SetWindowTextW gets past the limit.
class EditTest : public ControlTest {};

TEST_F(EditTest, SetTextTellsTheParentOfASingleLineEditOnly) {
  HWND e = child(WC_EDITW, ES_AUTOHSCROLL, u"", 40);
  EXPECT_TRUE(SetWindowTextW(e, u"12.5"));
  EXPECT_EQ(take(), (std::vector<Heard>{command(40, EN_UPDATE, e), command(40, EN_CHANGE, e)}));
  EXPECT_EQ(text(e), u"12.5");

  HWND m = child(WC_EDITW, ES_MULTILINE, u"", 41);
  EXPECT_TRUE(SetWindowTextW(m, u"a\r\nb"));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(text(m), u"a\r\nb");
}

TEST_F(EditTest, TheLimitStopsTypingButNotSetText) {
  HWND e = child(WC_EDITW, 0, u"", 42);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 32767);
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
  type(e, u"12345");
  EXPECT_EQ(text(e), u"123");
  // The three accepted characters bring an update and a change each; the 4 and the 5 are refused
  // with one EN_MAXTEXT apiece.
  EXPECT_EQ(codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT,
                                       EN_MAXTEXT}));
  EXPECT_TRUE(SendMessageW(e, EM_GETMODIFY, 0, 0));

  SetWindowTextW(e, u"longer than three");
  EXPECT_EQ(text(e), u"longer than three");
  SendMessageW(e, EM_LIMITTEXT, 0, 0);  // 0: as much as a single line can hold
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

TEST_F(EditTest, TypingReplacesTheSelection) {
  HWND e = child(WC_EDITW, 0, u"abcdef", 43);
  // Characters 1 up to but not including 3, that is bc, which the typed X then replaces.
  SendMessageW(e, EM_SETSEL, 1, 3);
  DWORD from = 99, to = 99;
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to)),
            MAKELRESULT(1, 3));
  EXPECT_EQ(from, 1u);
  EXPECT_EQ(to, 3u);
  type(e, u"X");
  EXPECT_EQ(text(e), u"aXdef");

  SendMessageW(e, EM_SETSEL, 0, -1);  // all of it
  type(e, u"7");
  EXPECT_EQ(text(e), u"7");
  type(e, u"\b");
  EXPECT_EQ(text(e), u"");
  // The text is empty by now, so both ends are cut back to 0.
  SendMessageW(e, EM_SETSEL, 5, 2);  // backwards, and past the end
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 0));
}

TEST_F(EditTest, NumberAndReadOnlyEditsRefuseWhatTheyDoNotTake) {
  HWND n = child(WC_EDITW, ES_NUMBER, u"", 44);
  // The letter and the minus sign are dropped one by one; the digits around them still go in.
  type(n, u"1a2-3");
  EXPECT_EQ(text(n), u"123");

  HWND r = child(WC_EDITW, ES_READONLY, u"fixed", 45);
  take();
  type(r, u"zz");
  EXPECT_EQ(text(r), u"fixed");
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(SendMessageW(r, EM_SETREADONLY, FALSE, 0));
  // Puts the caret behind the five characters of the text, so the exclamation mark is appended.
  SendMessageW(r, EM_SETSEL, 5, 5);
  type(r, u"!");
  EXPECT_EQ(text(r), u"fixed!");
}

TEST_F(EditTest, LosingTheFocusSendsKillFocus) {
  HWND e = child(WC_EDITW, 0, u"", 46);
  HWND other = child(WC_EDITW, 0, u"", 47);
  SetFocus(e);
  EXPECT_EQ(take(), std::vector<Heard>{command(46, EN_SETFOCUS, e)});
  SetFocus(other);
  // The edit losing the focus is heard before the one gaining it.
  EXPECT_EQ(take(), (std::vector<Heard>{command(46, EN_KILLFOCUS, e), command(47, EN_SETFOCUS, other)}));
}

}  // namespace
