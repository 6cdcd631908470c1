// The picture of a window tree: its frame and title, and what its controls show.
#include <winplat/ui_picture_control.h>

#include <fstream>

#include "control_test_util.h"
#include "testkit/child.h"

namespace {

using namespace control_test;

class PictureTest : public ControlTest {
 protected:
  // The control's rectangle in its parent's client area (where the picture's client area starts).
  static RECT placed(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Pixels of `colour` in the control's rectangle (shifted into the picture).
  static int count(const winplat::WindowPicture& pic, HWND control, uint32_t colour, int inset = 0) {
    RECT r = placed(control);
    int n = 0;
    for (int y = r.top + inset; y < r.bottom - inset; ++y)
      for (int x = r.left + inset; x < r.right - inset; ++x) n += pic.at(pic.client.x + x, pic.client.y + y) == colour;
    return n;
  }
  static int dark(const winplat::WindowPicture& pic, HWND control) {
    RECT r = placed(control);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        uint32_t c = pic.at(pic.client.x + x, pic.client.y + y);
        n += ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
      }
    return n;
  }
};

TEST_F(PictureTest, ASmallDialogShowsItsTitleChecksTextsAndBars) {
  SetWindowTextW(parent_, u"印刷中");
  SetWindowLongPtrW(parent_, GWL_STYLE, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  MoveWindow(parent_, 100, 100, 240, 120, FALSE);
  HWND ticked = CreateWindowExW(0, WC_BUTTONW, u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 16, 16, parent_,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND clear = CreateWindowExW(0, WC_BUTTONW, u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 40, 10, 16, 16, parent_,
                               reinterpret_cast<HMENU>(2), nullptr, nullptr);
  HWND label = CreateWindowExW(0, WC_STATICW, u"24mm", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, parent_,
                               reinterpret_cast<HMENU>(3), nullptr, nullptr);
  HWND empty = CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE, 120, 40, 100, 20, parent_,
                               reinterpret_cast<HMENU>(4), nullptr, nullptr);
  HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 80, 202, 12, parent_,
                             reinterpret_cast<HMENU>(5), nullptr, nullptr);
  HWND hidden = CreateWindowExW(0, WC_STATICW, u"hidden", WS_CHILD, 120, 10, 100, 20, parent_,
                                reinterpret_cast<HMENU>(6), nullptr, nullptr);
  SendMessageW(ticked, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(bar, PBM_SETPOS, 50, 0);

  auto pic = winplat::DrawWindowPicture(parent_);
  ASSERT_TRUE(pic);
  // A frame pixel on each side and a 22-pixel title bar above the client area.
  EXPECT_EQ(pic->width, 242);
  EXPECT_EQ(pic->height, 144);
  EXPECT_EQ(pic->client.x, 1);
  EXPECT_EQ(pic->client.y, 23);
  EXPECT_EQ(pic->at(pic->width / 2, 3), 0x99B4D1u);

  EXPECT_GT(dark(*pic, ticked), 10);  // the check mark
  EXPECT_LT(dark(*pic, clear), dark(*pic, ticked));
  EXPECT_GT(dark(*pic, label), 10);  // the text
  EXPECT_EQ(dark(*pic, empty), 0);
  EXPECT_EQ(dark(*pic, hidden), 0);
  // The bar is half filled: 100 of its 200 inner columns.
  EXPECT_EQ(count(*pic, bar, 0x06B025u), 100 * 10);

  auto png = root() / "dialog.png";
  ASSERT_TRUE(winplat::WriteWindowPicture(parent_, png));
  std::ifstream in(png, std::ios::binary);
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// Rows of the control's text area (right of the check box mark) that hold dark ink.
int inked_rows(const winplat::WindowPicture& pic, const RECT& r) {
  int rows = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = r.left + 20; x < r.right && !ink; ++x) {
      uint32_t c = pic.at(pic.client.x + x, pic.client.y + y);
      ink = ((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60;
    }
    rows += ink;
  }
  return rows;
}

TEST_F(PictureTest, AButtonsTextIsOneLineUnlessItIsMultiline) {
  MoveWindow(parent_, 100, 100, 240, 160, FALSE);
  const char16_t* text = u"このメッセージを表示しない。";  // wider than the box
  HWND one = CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 90, 60, parent_,
                             reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND more = CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_MULTILINE, 110, 10,
                              90, 60, parent_, reinterpret_cast<HMENU>(2), nullptr, nullptr);
  auto pic = winplat::DrawWindowPicture(parent_);
  ASSERT_TRUE(pic);
  int single = inked_rows(*pic, placed(one)), wrapped = inked_rows(*pic, placed(more));
  EXPECT_GT(single, 0);
  EXPECT_LE(single, 16);  // one line of the 12-pixel font, cut at the right edge
  EXPECT_GT(wrapped, single + 6);
}

TEST_F(PictureTest, AWindowThatIsGoneHasNoPicture) {
  HWND h = child(WC_STATICW, 0);
  DestroyWindow(h);
  SetLastError(0);
  EXPECT_FALSE(winplat::DrawWindowPicture(h));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  EXPECT_FALSE(winplat::WriteWindowPicture(parent_, root() / "no-such-folder" / "x.png"));
}

}  // namespace

namespace {

constexpr char16_t kShown[] = u"Shot me";

// A program of its own showing a window with a ticked check box until it is closed (or 20 s pass).
TESTKIT_CHILD(shows_a_window) {
  HWND w = CreateWindowExW(0, WC_STATICW, kShown, WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 160, 60, nullptr,
                           nullptr, nullptr, nullptr);
  HWND tick = CreateWindowExW(0, WC_BUTTONW, u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 16, 16, w, nullptr,
                              nullptr, nullptr);
  SendMessageW(tick, BM_SETCHECK, BST_CHECKED, 0);
  SetTimer(nullptr, 0, 20000, nullptr);
  MSG m;
  while (IsWindow(w) && GetMessageW(&m, nullptr, 0, 0) > 0 && m.message != WM_TIMER) DispatchMessageW(&m);
  return 0;
}

TEST_F(PictureTest, AWindowOfAnotherProgramIsDrawnByItsOwnProcess) {
  testkit::ChildProcess child = testkit::start_child("shows_a_window");
  HWND shown = nullptr;
  for (int i = 0; i < 2000 && !shown; ++i) {
    shown = FindWindowW(nullptr, kShown);
    if (!shown) Sleep(5);
  }
  ASSERT_NE(shown, nullptr);
  auto png = root() / "other.png";
  EXPECT_TRUE(winplat::RequestWindowPicture(shown, png, user_test::kLong));
  EXPECT_TRUE(std::filesystem::exists(png));
  PostMessageW(shown, WM_CLOSE, 0, 0);
  EXPECT_EQ(child.wait(), 0);

  // Nobody is left to answer.
  SetLastError(0);
  EXPECT_FALSE(winplat::RequestWindowPicture(shown, root() / "none.png", 100));
  EXPECT_FALSE(std::filesystem::exists(root() / "none.png"));
}

}  // namespace
