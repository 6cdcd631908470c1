// Tab controls: tabs by message, TCM_SETCURSEL's silence, and a user's click, which the parent may
// refuse (TCN_SELCHANGING) before it is told (TCN_SELCHANGE).
#include "control_test_util.h"

namespace {

using namespace control_test;

// Builds a tab control with three tabs and tests the messages and the user input that read or
// change them. make() gives a test its own control, with tab data 1000, 1001 and 1002, and
// centre() turns a tab index into a point to click. Selecting by message tells the parent nothing,
// while a click asks it first and changes the selection only if it does not refuse.
class TabTest : public ControlTest {
 protected:
  HWND make() {
    HWND t = child(WC_TABCONTROLW, 0, u"", 110, 300, 200);
    const char16_t* names[] = {u"用紙", u"グラフィックス", u"オプション"};
    for (int i = 0; i < 3; ++i) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<LPWSTR>(names[i]);
      item.lParam = 1000 + i;
      EXPECT_EQ(SendMessageW(t, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
    }
    return t;
  }
  static POINT centre(HWND t, int index) {
    RECT r{};
    EXPECT_TRUE(SendMessageW(t, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(TabTest, TabsAreInsertedAndReadBack) {
  HWND t = make();
  EXPECT_EQ(SendMessageW(t, TCM_GETITEMCOUNT, 0, 0), 3);
  char16_t buffer[4] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = buffer;
  item.cchTextMax = 4;  // room for three characters
  EXPECT_TRUE(SendMessageW(t, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(buffer), u"グラフ");
  EXPECT_EQ(item.lParam, 1001);
  EXPECT_FALSE(SendMessageW(t, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
  EXPECT_TRUE(SendMessageW(t, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(SendMessageW(t, TCM_GETITEMCOUNT, 0, 0), 2);
}

TEST_F(TabTest, SetCurSelIsQuietAndAClickAsksFirst) {
  HWND t = make();
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 0, 0), SendMessageW(t, TCM_GETCURSEL, 0, 0));
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 2, 0), 0);
  // The tabs are 0 to 2, so 3 is out of range: the answer is -1 and the selection stays at 2.
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 3, 0), -1);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(take().empty());

  bool refuse = true;
  // A nonzero answer to TCN_SELCHANGING refuses the change. The flag is captured by reference, so
  // this one handler refuses the first click and allows the second.
  on_notify_ = [&](const NMHDR& hdr) -> LRESULT { return hdr.code == TCN_SELCHANGING && refuse; };
  POINT p = centre(t, 1);
  click(t, p.x, p.y);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(take(), std::vector<Heard>{notice(110, TCN_SELCHANGING, t)});

  refuse = false;
  click(t, p.x, p.y);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(take(), (std::vector<Heard>{notice(110, TCN_SELCHANGING, t), notice(110, TCN_SELCHANGE, t)}));
  key(t, VK_LEFT);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 0);
}

}  // namespace
