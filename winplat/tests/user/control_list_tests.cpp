// List boxes: items and selection by message, the user's choice (LBN_SELCHANGE with LBS_NOTIFY only),
// and multiple selection.
#include "control_test_util.h"

namespace {

using namespace control_test;

// Checks list boxes of three kinds: single selection with and without LBS_NOTIFY, and multiple
// selection. Messages read or change items and selection silently, and clicks or keys then show
// what the parent is told. LB_ERR has several meanings here: no selection, an index out of range,
// or a message that does not suit the list's kind.
class ListTest : public ControlTest {
 protected:
  HWND make(DWORD style, int id = 70) {
    HWND l = child(WC_LISTBOXW, style, u"", id, 120, 100);
    for (const char16_t* t : {u"USB001", u"USB002", u"USB003"})
      SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    return l;
  }
};

TEST_F(ListTest, SelectionByMessageIsQuietAndBounded) {
  HWND l = make(LBS_NOTIFY);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(l, LB_GETSEL, 2, 0), 1);
  // Index 3 is one past the end; it not only fails but also drops the selection of item 2.
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 3, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageW(l, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);  // clears, yet answers LB_ERR
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), LB_ERR);

  char16_t buffer[16] = {};
  // LB_GETTEXT answers the length without the terminator, six for USB002.
  EXPECT_EQ(SendMessageW(l, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_EQ(std::u16string(buffer), u"USB002");
  EXPECT_EQ(SendMessageW(l, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETTEXTLEN, 0, 0), 6);
  EXPECT_EQ(SendMessageW(l, LB_SETITEMDATA, 0, 42), TRUE);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 0, 0), 42);
  // Answers how many items remain.
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 0, 0), 2);
  EXPECT_TRUE(take().empty());
}

TEST_F(ListTest, TheUsersChoiceIsToldOnlyWithNotify) {
  HWND loud = make(LBS_NOTIFY, 71);
  HWND quiet = make(0, 72);
  LRESULT row = SendMessageW(loud, LB_GETITEMHEIGHT, 0, 0);
  take();
  // The middle of the second row: with rows of 16 pixels, 16 + 8 = 24.
  click(loud, 5, static_cast<int>(row + row / 2));
  EXPECT_EQ(SendMessageW(loud, LB_GETCURSEL, 0, 0), 1);
  std::vector<int> heard = codes();
  // A click may bring other codes as well, such as those for the focus, so the list is searched.
  // The key press below must bring exactly one.
  EXPECT_NE(std::find(heard.begin(), heard.end(), LBN_SELCHANGE), heard.end());
  key(loud, VK_DOWN);
  EXPECT_EQ(SendMessageW(loud, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(take(), std::vector<Heard>{command(71, LBN_SELCHANGE, loud)});

  click(quiet, 5, static_cast<int>(row / 2));
  EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
  // Without LBS_NOTIFY the selection still moves, but no LBN_SELCHANGE may be among the codes.
  for (const Heard& h : take()) EXPECT_NE(h.code, LBN_SELCHANGE);
}

TEST_F(ListTest, AMultipleSelectionListKeepsEachItemsSelection) {
  HWND l = make(LBS_MULTIPLESEL | LBS_NOTIFY);
  // LB_SETCURSEL is for single selection only; here LB_SETSEL switches items one at a time.
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, 0), 0);
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, 2), 0);
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, 5), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 2);
  int items[4] = {};
  // The 4 is the room in the array, and the answer is the number of indexes written. They come in
  // ascending order: 0, then 2.
  EXPECT_EQ(SendMessageW(l, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 2);
  // Index -1 applies the change to all items.
  SendMessageW(l, LB_SETSEL, FALSE, -1);
  EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 0);

  HWND single = make(0, 73);
  // The reverse case: a single-selection list refuses the messages meant for multiple selection.
  EXPECT_EQ(SendMessageW(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(single, LB_SETSEL, TRUE, 0), LB_ERR);
}

}  // namespace
