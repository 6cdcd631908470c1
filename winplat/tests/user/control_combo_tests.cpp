// Combo boxes: items, the quiet selection by message (an index out of range leaves none), and the
// user's choice, which alone sends CBN_SELCHANGE.
#include "control_test_util.h"

namespace {

using namespace control_test;

// Fills combo boxes with tape widths and checks items, selection and notifications. Changes made
// by message are expected to be silent, while mouse and keyboard choices send codes to the parent,
// which codes() and take() hand over and empty. The order of actions within a test matters,
// because each step starts from the selection and list the one before it left.
class ComboTest : public ControlTest {
 protected:
  // Gives items 4mm, 6mm and 9mm at indexes 0 to 2. The height of 200 includes the dropped list,
  // not just the field.
  HWND make(DWORD style = CBS_DROPDOWNLIST, int id = 60) {
    HWND c = child(WC_COMBOBOXW, style, u"", id, 120, 200);
    for (const char16_t* t : {u"4mm", u"6mm", u"9mm"}) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    return c;
  }
  // A bad index yields a visible marker, so it can't be confused with an empty item. CB_GETLBTEXT
  // takes no buffer size, so an item must fit 64 characters with its terminator.
  static std::u16string item(HWND c, WPARAM i) {
    char16_t buffer[64] = {};
    LRESULT n = SendMessageW(c, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
    return n == CB_ERR ? u"<CB_ERR>" : std::u16string(buffer);
  }
};

TEST_F(ComboTest, ItemsAreAddedInsertedAndRead) {
  HWND c = make();
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"5mm")), 1);
  // Index -1 appends: after 5mm went in there are four items, so this one gets index 4. Index 9 is
  // beyond the end and is refused.
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"12mm")), 4);
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), CB_ERR);
  EXPECT_EQ(item(c, 0), u"4mm");
  EXPECT_EQ(item(c, 1), u"5mm");
  EXPECT_EQ(item(c, 4), u"12mm");
  EXPECT_EQ(item(c, 5), u"<CB_ERR>");
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 4, 0), 4);
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 5, 0), CB_ERR);

  EXPECT_NE(SendMessageW(c, CB_SETITEMDATA, 2, 263), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 2, 0), 263);
  EXPECT_EQ(SendMessageW(c, CB_SETITEMDATA, 7, 1), CB_ERR);
  // The search ignores case and -1 starts it at the top; 9mm has moved from 2 to 3 because of the
  // inserted 5mm. CB_FINDSTRING below needs only a prefix, so 1 finds 12mm.
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"9MM")), 3);
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"1")), 4);
  // The answer is the number of items left, four of five.
  EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 0, 0), 4);

  // Selects something first, so that the reset has a selection to lose.
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(take().empty());
}

TEST_F(ComboTest, ASortedComboAddsInOrderButInsertsWhereTold) {
  HWND c = child(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_SORT, u"", 61, 120, 200);
  // Sorting ignores case, so D comes after c rather than before a. CB_INSERTSTRING skips the
  // sorting and puts z in front.
  for (const char16_t* t : {u"b", u"D", u"a", u"c"}) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(item(c, 0), u"a");
  EXPECT_EQ(item(c, 1), u"b");
  EXPECT_EQ(item(c, 2), u"c");
  EXPECT_EQ(item(c, 3), u"D");
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"z")), 0);
  EXPECT_EQ(item(c, 0), u"z");
}

TEST_F(ComboTest, SetCurSelOutOfRangeLeavesNoSelection) {
  struct Case {
    WPARAM index;
    LRESULT answer, current;
    std::u16string shown;
  };
  // Good and bad indexes alternate, so every bad one has a selection to clear. Index 3 is the
  // first past the end.
  const Case cases[] = {
      {1, 1, 1, u"6mm"},
      {3, CB_ERR, CB_ERR, u""},
      {2, 2, 2, u"9mm"},
      {static_cast<WPARAM>(-1), CB_ERR, CB_ERR, u""},
      {0, 0, 0, u"4mm"},
      {100, CB_ERR, CB_ERR, u""},
  };
  HWND c = make();
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.index));
    EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, k.index, 0), k.answer);
    EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), k.current);
    EXPECT_EQ(text(c), k.shown);
  }
  EXPECT_EQ(SendMessageW(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"9")), 2);
  // A failed search keeps the old selection, 2, unlike a failed CB_SETCURSEL.
  EXPECT_EQ(SendMessageW(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"7")), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(take().empty());  // no selection by message is told
}

TEST_F(ComboTest, OnlyTheUsersChoiceSendsSelChange) {
  HWND c = make();
  LRESULT field = SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  LRESULT row = SendMessageW(c, CB_GETITEMHEIGHT, 0, 0);
  SetFocus(c);
  EXPECT_EQ(codes(), std::vector<int>{CBN_SETFOCUS});
  click(c);  // opens the list
  EXPECT_TRUE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(codes(), std::vector<int>{CBN_DROPDOWN});
  // The list begins below the field, so this is the middle of the third row: with a field of 20
  // and rows of 16 it would be 20 + 32 + 8 = 60.
  click(c, 5, static_cast<int>(field + 2 * row + row / 2));  // the third row
  EXPECT_FALSE(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(text(c), u"9mm");
  EXPECT_EQ(codes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

  key(c, VK_UP);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(codes(), std::vector<int>{CBN_SELCHANGE});
  key(c, VK_HOME);
  key(c, VK_HOME);  // already there: nothing changes, nothing is told
  EXPECT_EQ(codes(), std::vector<int>{CBN_SELCHANGE});

  EnableWindow(c, FALSE);
  // Drops whatever disabling the control may have sent, leaving only the key and the click to be
  // judged.
  take();
  key(c, VK_DOWN);
  click(c);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(take().empty());
}

}  // namespace
