// Buttons: what a click does per style, radio groups, BM_SETCHECK's silence, owner drawing.
#include "control_test_util.h"

namespace {

using namespace control_test;

// Puts buttons of different styles under a test parent, works them by mouse, keyboard or message,
// and compares the resulting state with what the parent was told. Notifications collect until
// take() returns and empties them, so a check covers just the actions since the previous take().
// Drawing requests of an owner-drawn button collect separately in drawn_, which the tests clear by
// hand.
class ButtonTest : public ControlTest {};

// The number of expected values is also the number of clicks, so a three-state box lists three to
// come back round to unchecked.
struct ClickCase {
  DWORD style;
  std::vector<LRESULT> checks_after_clicks;  // BM_GETCHECK after each of the clicks
};

TEST_F(ButtonTest, EachClickTellsTheParentAndMovesTheCheckAsTheStyleSays) {
  // BS_CHECKBOX stays unchecked because only the auto styles change their own mark; the plain one
  // leaves that to its parent. An auto radio button stays checked on a second click.
  const ClickCase cases[] = {
      {BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    HWND b = child(WC_BUTTONW, c.style, u"b", 7);
    for (LRESULT expected : c.checks_after_clicks) {
      click(b);
      EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), expected);
      EXPECT_EQ(take(), std::vector<Heard>{command(7, BN_CLICKED, b)});
    }
    // Removes the button before the next case creates another with the same id 7.
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, SetCheckIsQuietAndClickMessagesNeedAnEnabledButton) {
  HWND b = child(WC_BUTTONW, BS_AUTOCHECKBOX, u"b", 8);
  EXPECT_EQ(SendMessageW(b, BM_SETCHECK, BST_CHECKED, 0), 0);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(take().empty());

  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(take(), std::vector<Heard>{command(8, BN_CLICKED, b)});

  key(b, VK_SPACE);  // the space bar clicks too
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(take(), std::vector<Heard>{command(8, BN_CLICKED, b)});

  // The space bar left the box checked, so a click that got through here would show as unchecked.
  EnableWindow(b, FALSE);
  SendMessageW(b, BM_CLICK, 0, 0);
  click(b);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(take().empty());
}

TEST_F(ButtonTest, AnAutoRadioButtonUnchecksOnlyTheRestOfItsGroup) {
  // A group runs from a button with WS_GROUP up to the next one that has it, in creation order: a1
  // to a3, then b1 and b2.
  HWND a1 = child(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, u"a1", 11);
  HWND a2 = child(WC_BUTTONW, BS_AUTORADIOBUTTON, u"a2", 12);
  HWND a3 = child(WC_BUTTONW, BS_AUTORADIOBUTTON, u"a3", 13);
  HWND b1 = child(WC_BUTTONW, BS_AUTORADIOBUTTON | WS_GROUP, u"b1", 21);
  HWND b2 = child(WC_BUTTONW, BS_AUTORADIOBUTTON, u"b2", 22);

  // Setting a check by message leaves the others alone, even in the same group.
  SendMessageW(a1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(a3, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(b1, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_TRUE(take().empty());

  click(a2);
  EXPECT_EQ(take(), std::vector<Heard>{command(12, BN_CLICKED, a2)});
  auto checked = [](HWND h) { return SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED; };
  EXPECT_FALSE(checked(a1));
  EXPECT_TRUE(checked(a2));
  EXPECT_FALSE(checked(a3));
  EXPECT_TRUE(checked(b1));  // the next group starts at b1

  click(b2);
  EXPECT_FALSE(checked(b1));
  EXPECT_TRUE(checked(b2));
  // Choosing in the second group leaves the first group's choice in place.
  EXPECT_TRUE(checked(a2));
}

TEST_F(ButtonTest, AnOwnerDrawnButtonAsksItsParentToDrawEachChange) {
  HWND b = child(WC_BUTTONW, BS_OWNERDRAW, u"", 31, 80, 24);
  HWND other = child(WC_BUTTONW, BS_PUSHBUTTON, u"x", 32);
  // The expected rectangle below is the 80 by 24 size given at creation.
  SendMessageW(b, WM_PAINT, 0, 0);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].CtlType, UINT{ODT_BUTTON});
  EXPECT_EQ(drawn_[0].CtlID, 31u);
  EXPECT_EQ(drawn_[0].itemAction, UINT{ODA_DRAWENTIRE});
  EXPECT_EQ(drawn_[0].hwndItem, b);
  EXPECT_EQ(drawn_[0].rcItem.right, 80);
  EXPECT_EQ(drawn_[0].rcItem.bottom, 24);

  drawn_.clear();
  SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  // Pressed: selected and, since a press takes the focus, focused.
  bool selected = false, focused = false;
  // Selection and focus come as separate requests, so the flags are gathered over all of them,
  // whatever their order.
  for (const auto& d : drawn_) {
    selected |= d.itemAction == ODA_SELECT && (d.itemState & ODS_SELECTED);
    focused |= d.itemAction == ODA_FOCUS && (d.itemState & ODS_FOCUS);
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(focused);
  // The release is inside the button, which completes the click; the press alone notifies nothing
  // that take() would show as BN_CLICKED.
  SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(take(), std::vector<Heard>{command(31, BN_CLICKED, b)});

  drawn_.clear();
  // Moving the focus away asks for one more focus drawing, this time without ODS_FOCUS, so the
  // owner can remove its focus mark.
  SetFocus(other);
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_.back().itemAction, UINT{ODA_FOCUS});
  EXPECT_EQ(drawn_.back().itemState & ODS_FOCUS, 0u);
}

TEST_F(ButtonTest, TheDialogCodeSaysWhichKindOfButtonItIs) {
  const std::pair<DWORD, LRESULT> cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
  };
  // A default button is told from an ordinary one only by this code, and a group box answers like
  // a static because it takes no input.
  for (auto [style, code] : cases) {
    HWND b = child(WC_BUTTONW, style);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), code) << style;
    DestroyWindow(b);
  }
  // BM_SETSTYLE is how a dialog moves its default button.
  HWND b = child(WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP);
  SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // BM_SETSTYLE replaces the button style in the low word only; WS_TABSTOP is in the high word and
  // must survive.
  EXPECT_TRUE(GetWindowLongPtrW(b, GWL_STYLE) & WS_TABSTOP);
}

}  // namespace
