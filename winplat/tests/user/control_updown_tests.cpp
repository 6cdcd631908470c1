// Up-down controls: range and position, the buddy's text (rewritten only with UDS_SETBUDDYINT), and a
// user's step, which the parent may refuse through UDN_DELTAPOS.
#include "control_test_util.h"

namespace {

using namespace control_test;

class UpDownTest : public ControlTest {
 protected:
  // Up-down and buddy; the up arrow is the upper half of the 16 x 20 control.
  HWND make(DWORD style, HWND buddy, int id = 80) {
    HWND u = child(UPDOWN_CLASSW, style, u"", id, 16, 20);
    SendMessageW(u, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    return u;
  }
  static void up(HWND u) { click(u, 8, 2); }
  static void down(HWND u) { click(u, 8, 18); }
};

TEST_F(UpDownTest, RangeAndPositionByMessage) {
  HWND u = make(0, nullptr);
  int low = 0, high = 0;
  SendMessageW(u, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 100);  // the control's own default: 100 down to 0
  EXPECT_EQ(high, 0);
  SendMessageW(u, UDM_SETRANGE32, 1, 50);
  SendMessageW(u, UDM_SETPOS32, 0, 20);
  EXPECT_EQ(SendMessageW(u, UDM_SETPOS32, 0, 99), 20);  // the previous position; the new one is clamped
  BOOL error = FALSE;
  EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 50);
  EXPECT_TRUE(error);  // no buddy to read the position from
  EXPECT_TRUE(take().empty());
}

TEST_F(UpDownTest, TheBuddysTextFollowsOnlyWithSetBuddyInt) {
  HWND with = child(WC_EDITW, 0, u"", 90);
  HWND without = child(WC_EDITW, 0, u"keep", 91);
  HWND u1 = make(UDS_SETBUDDYINT, with, 81);
  HWND u2 = make(0, without, 82);
  SendMessageW(u1, UDM_SETRANGE32, 0, 5000);
  SendMessageW(u2, UDM_SETRANGE32, 0, 5000);
  take();

  SendMessageW(u1, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(text(with), u"1,234");
  EXPECT_EQ(take(), (std::vector<Heard>{command(90, EN_UPDATE, with), command(90, EN_CHANGE, with)}));
  SendMessageW(u2, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(text(without), u"keep");
  EXPECT_TRUE(take().empty());

  SetWindowLongPtrW(u1, GWL_STYLE, GetWindowLongPtrW(u1, GWL_STYLE) | UDS_NOTHOUSANDS);
  SendMessageW(u1, UDM_SETPOS32, 0, 2500);
  EXPECT_EQ(text(with), u"2500");

  // The position is read back from the buddy: a number in range, or an error.
  struct Case {
    const char16_t* typed;
    LRESULT pos;
    BOOL error;
  };
  for (const Case& c : {Case{u"42", 42, FALSE}, Case{u"3,000", 3000, FALSE}, Case{u"abc", 3000, TRUE},
                        Case{u"9999", 3000, TRUE}}) {
    SetWindowTextW(with, c.typed);
    SCOPED_TRACE(GetWindowTextLengthW(with));
    BOOL error = 2;
    EXPECT_EQ(SendMessageW(u1, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), c.pos);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(UpDownTest, AStepAsksTheParentFirstAndTheParentMayRefuse) {
  HWND buddy = child(WC_EDITW, 0, u"", 92);
  HWND u = make(UDS_SETBUDDYINT, buddy, 83);
  SendMessageW(u, UDM_SETRANGE32, 0, 10);
  SendMessageW(u, UDM_SETPOS32, 0, 4);
  std::vector<std::pair<int, int>> asked;  // iPos, iDelta
  bool refuse = false;
  on_notify_ = [&](const NMHDR& hdr) -> LRESULT {
    const auto& nm = reinterpret_cast<const NMUPDOWN&>(hdr);
    asked.emplace_back(nm.iPos, nm.iDelta);
    return refuse;
  };
  take();

  up(u);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{4, 1}}));
  EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 5);
  EXPECT_EQ(text(buddy), u"5");
  std::vector<Heard> heard = take();
  ASSERT_EQ(heard.size(), 5u);  // UDN_DELTAPOS, the buddy's EN_UPDATE and EN_CHANGE, then the scrolls
  EXPECT_EQ(heard[0], notice(83, UDN_DELTAPOS, u));
  EXPECT_EQ(heard[3], (Heard{WM_VSCROLL, 0, SB_THUMBPOSITION, 5, u}));
  EXPECT_EQ(heard[4], (Heard{WM_VSCROLL, 0, SB_ENDSCROLL, 5, u}));

  refuse = true;
  down(u);
  EXPECT_EQ(asked.back(), (std::pair<int, int>{5, -1}));
  EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 5);
  for (const Heard& h : take()) EXPECT_NE(h.code, SB_THUMBPOSITION);
}

TEST_F(UpDownTest, TheUpArrowMovesTowardTheUpperLimitWhereverItIs) {
  HWND u = make(0, nullptr);
  SendMessageW(u, UDM_SETRANGE32, 10, 0);  // upper limit below the lower one
  SendMessageW(u, UDM_SETPOS32, 0, 5);
  up(u);
  EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 4);

  HWND wrap = make(UDS_WRAP, nullptr, 84);
  SendMessageW(wrap, UDM_SETRANGE32, 0, 3);
  SendMessageW(wrap, UDM_SETPOS32, 0, 3);
  up(wrap);
  EXPECT_EQ(SendMessageW(wrap, UDM_GETPOS32, 0, 0), 0);
  down(wrap);
  EXPECT_EQ(SendMessageW(wrap, UDM_GETPOS32, 0, 0), 3);
  SendMessageW(u, UDM_SETRANGE32, 0, 3);
  SendMessageW(u, UDM_SETPOS32, 0, 3);
  up(u);  // without UDS_WRAP it stays at the limit
  EXPECT_EQ(SendMessageW(u, UDM_GETPOS32, 0, 0), 3);
}

}  // namespace
