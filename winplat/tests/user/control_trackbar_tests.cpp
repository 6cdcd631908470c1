// Trackbars: the position by message is quiet and clamped; a user's move is told as WM_HSCROLL
// (WM_VSCROLL when vertical) after the position changed, and ends with TB_ENDTRACK.
#include "control_test_util.h"

namespace {

using namespace control_test;

// Drives trackbars by message and checks both the position they hold and the scroll messages their
// parent recorded. Each test makes its own child, sends it range, key or mouse messages on the
// test's thread, then reads TBM_GETPOS and compares take(), which empties the record so that the
// next comparison starts fresh. The mouse tests pick control sizes that make one step a whole
// number of pixels and read the thumb and channel rectangles first, because their coordinates are
// worked out from them.
class TrackbarTest : public ControlTest {};

TEST_F(TrackbarTest, PositionByMessageIsClampedAndQuiet) {
  HWND t = child(TRACKBAR_CLASSW, 0, u"", 100, 216, 30);
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMAX, 0, 0), 100);
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELPARAM(10, 30));
  SendMessageW(t, TBM_SETPOS, TRUE, 50);
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 30);
  SendMessageW(t, TBM_SETPOS, TRUE, 2);
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 10);
  // Only the upper end moves; the lower one stays 10, so the 25 set next is cut to 20.
  SendMessageW(t, TBM_SETRANGEMAX, TRUE, 20);
  SendMessageW(t, TBM_SETPOS, TRUE, 25);
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 20);
  EXPECT_TRUE(take().empty());
}

TEST_F(TrackbarTest, KeysMoveByLineAndPageAndToTheEnds) {
  HWND t = child(TRACKBAR_CLASSW, 0, u"", 101, 216, 30);
  struct Case {
    WPARAM vk;
    int code;
    LRESULT pos;
  };
  // The cases run in order on one control, so each starts where the last one ended: 0, 1, 21, 20,
  // 100, 100, 80, 0. A page is 20, a fifth of the default range. The second VK_NEXT is at the
  // limit already, yet it must still be told to the parent.
  const Case cases[] = {
      {VK_RIGHT, TB_LINEDOWN, 1}, {VK_NEXT, TB_PAGEDOWN, 21}, {VK_LEFT, TB_LINEUP, 20},
      {VK_END, TB_BOTTOM, 100},   {VK_NEXT, TB_PAGEDOWN, 100}, {VK_PRIOR, TB_PAGEUP, 80},
      {VK_HOME, TB_TOP, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    key(t, c.vk);
    EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), c.pos);
    EXPECT_EQ(take(), (std::vector<Heard>{{WM_HSCROLL, 0, c.code, 0, t}, {WM_HSCROLL, 0, TB_ENDTRACK, 0, t}}));
  }
}

TEST_F(TrackbarTest, DraggingTheThumbTracksThenSettlesWithThePosition) {
  HWND t = child(TRACKBAR_CLASSW, TBS_VERT, u"", 102, 30, 216);  // a 200-pixel channel: two pixels a step
  RECT thumb{}, channel{};
  SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(channel.bottom - channel.top, 200);
  // The press has to hit the thumb itself; on the bare channel it would page instead of starting a
  // drag.
  int y0 = (thumb.top + thumb.bottom) / 2;
  SendMessageW(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, y0));
  // 60 pixels down at two a step gives 30. The release at 100 pixels has no move before it, so 50
  // shows up only in TB_THUMBPOSITION.
  SendMessageW(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(15, channel.top + 60));
  SendMessageW(t, WM_LBUTTONUP, 0, MAKELPARAM(15, channel.top + 100));
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(take(), (std::vector<Heard>{{WM_VSCROLL, 0, TB_THUMBTRACK, 30, t},
                                        {WM_VSCROLL, 0, TB_THUMBPOSITION, 50, t},
                                        {WM_VSCROLL, 0, TB_ENDTRACK, 0, t}}));
}

// TBM_SETRANGE carries two unsigned 16-bit ends; a range below zero is set end by end.
TEST_F(TrackbarTest, ARangeBelowZeroIsSetEndByEndAndAUserMoveReportsItsNegativePosition) {
  HWND t = child(TRACKBAR_CLASSW, 0, u"", 103, 76, 30);  // a 60-pixel channel: ten pixels a step
  SendMessageW(t, TBM_SETRANGEMIN, FALSE, -3);
  SendMessageW(t, TBM_SETRANGEMAX, TRUE, 3);
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMIN, 0, 0), -3);
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMAX, 0, 0), 3);
  SendMessageW(t, TBM_SETPOS, TRUE, -5);
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), -3);
  EXPECT_TRUE(take().empty());
  RECT thumb{}, channel{};
  SendMessageW(t, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(t, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  EXPECT_EQ(channel.right - channel.left, 60);
  int x0 = (thumb.left + thumb.right) / 2;
  SendMessageW(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, 15));
  // Ten pixels from the left end is one step above -3. The position travels in a 16-bit half of
  // wParam as 0xFFFE, and hear() casts it to short to get -2 back.
  SendMessageW(t, WM_LBUTTONUP, 0, MAKELPARAM(channel.left + 10, 15));
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), -2);
  EXPECT_EQ(take(), (std::vector<Heard>{{WM_HSCROLL, 0, TB_THUMBPOSITION, -2, t}, {WM_HSCROLL, 0, TB_ENDTRACK, 0, t}}));
  // The new minimum of 0 lies above the current -2, so the position is pulled up to 0.
  SendMessageW(t, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(t, TBM_GETRANGEMAX, 0, 0), 255);
  EXPECT_EQ(SendMessageW(t, TBM_GETPOS, 0, 0), 0);
}

}  // namespace
