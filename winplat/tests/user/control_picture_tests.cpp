// The picture of a window tree: its frame and title, and what its controls show.
#include <wingdi.h>
#include <winplat/ui_picture_control.h>

#include <fstream>
#include <vector>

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

// The picture's pixel at a point of the parent's client area.
uint32_t at(const winplat::WindowPicture& pic, int x, int y) { return pic.at(pic.client.x + x, pic.client.y + y); }

constexpr uint32_t kFace = 0xF0F0F0, kWhite = 0xFFFFFF, kDarkEdge = 0x696969, kInk = 0x000000, kFrame = 0xA0A0A0;

TEST_F(PictureTest, ATrackbarsThumbStandsAtItsPositionAndItsTicksBesideTheChannel) {
  MoveWindow(parent_, 0, 0, 300, 100, FALSE);
  // 216 x 24 at the corner, range 0..4: the channel runs 8..208 at rows 10..13, a step is 50 pixels,
  // the thumb 10 pixels wide about 8 + 50 * pos, ticks at rows 17..20.
  struct Case {
    const char* what;
    DWORD style;
    int pos;
    std::vector<int> ticks, bare;
  } const cases[] = {
      {"ends only", 0, 1, {8, 208}, {33, 108, 158, 183}},
      {"every step", TBS_AUTOTICKS, 3, {8, 58, 108, 208}, {33, 83, 133}},
      {"no ticks", TBS_NOTICKS | TBS_AUTOTICKS, 0, {}, {58, 108, 158, 208}},
  };
  for (const Case& c : cases) {
    HWND bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 216, 24, parent_,
                               reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
    SendMessageW(bar, TBM_SETPOS, TRUE, c.pos);
    auto pic = winplat::DrawWindowPicture(parent_);
    ASSERT_TRUE(pic) << c.what;
    // The channel's upper inner row (its ends are its frame): the thumb's face where the thumb is.
    for (int pos = 0; pos <= 4; ++pos) {
      if (pos != c.pos && (pos == 0 || pos == 4)) continue;
      EXPECT_EQ(at(*pic, 8 + 50 * pos, 11), pos == c.pos ? kFace : kDarkEdge) << c.what << " at " << pos;
    }
    for (int x : c.ticks) EXPECT_EQ(at(*pic, x, 18), kInk) << c.what << " tick at " << x;
    for (int x : c.bare) EXPECT_EQ(at(*pic, x, 18), kFace) << c.what << " no tick at " << x;
    DestroyWindow(bar);
  }
}

TEST_F(PictureTest, TheSelectedTabIsWhiteAndOpenToItsBody) {
  MoveWindow(parent_, 0, 0, 300, 140, FALSE);
  HWND tabs = child(WC_TABCONTROLW, 0, u"", 1, 300, 100);
  for (const char16_t* text : {u"One", u"Two", u"Three"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(text);
    SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  // Tabs 40, 40 and 47 wide (at least 40; 12 + 7 a character) and 20 high; the body's top line at row 20.
  const int lefts[] = {0, 40, 80};
  for (int current = 0; current < 3; ++current) {
    SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(current), 0);
    auto pic = winplat::DrawWindowPicture(parent_);
    ASSERT_TRUE(pic);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(at(*pic, lefts[i] + 3, 5), i == current ? kWhite : kFace) << current << ": tab " << i;
      EXPECT_EQ(at(*pic, lefts[i] + 10, 20), i == current ? kWhite : kFrame) << current << ": under tab " << i;
    }
  }
}

TEST_F(PictureTest, ADisabledControlsTextAndMarkAreGreyAndAnEnabledOnesBlack) {
  MoveWindow(parent_, 0, 0, 240, 80, FALSE);
  struct Case {
    const char* what;
    const char16_t* cls;
    DWORD style;
    const char16_t* text;
  } const cases[] = {
      {"text", WC_STATICW, 0, u"Tape width"},
      {"check mark", WC_BUTTONW, BS_AUTOCHECKBOX, u""},
      {"radio dot", WC_BUTTONW, BS_AUTORADIOBUTTON, u""},
  };
  for (const Case& c : cases) {
    HWND on = CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0, 100, 20, parent_,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND off = CreateWindowExW(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | WS_DISABLED | c.style, 120, 0, 100, 20,
                               parent_, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    for (HWND h : {on, off}) SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    auto pic = winplat::DrawWindowPicture(parent_);
    ASSERT_TRUE(pic);
    EXPECT_GT(dark(*pic, on), 4) << c.what;
    EXPECT_EQ(dark(*pic, off), 0) << c.what;
    EXPECT_GT(count(*pic, off, 0x6D6D6D), 4) << c.what;  // the grey of disabled ink where it is full
    DestroyWindow(on);
    DestroyWindow(off);
  }
}

TEST_F(PictureTest, ABitmapStaticAndAnIconShowTheirOwnPixels) {
  MoveWindow(parent_, 0, 0, 200, 100, FALSE);
  HMODULE self = GetModuleHandleW(nullptr);
  HBITMAP marks = LoadBitmapW(self, MAKEINTRESOURCEW(722));
  HICON icon = LoadIconW(self, MAKEINTRESOURCEW(721));
  ASSERT_NE(marks, nullptr);
  ASSERT_NE(icon, nullptr);
  HWND corner = CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 10, 10, 20, 20, parent_,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND shown = CreateWindowExW(0, WC_STATICW, u"", WS_CHILD | WS_VISIBLE | SS_ICON, 80, 10, 32, 32, parent_,
                               reinterpret_cast<HMENU>(2), nullptr, nullptr);
  SendMessageW(corner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(marks));
  SendMessageW(shown, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  auto pic = winplat::DrawWindowPicture(parent_);
  ASSERT_TRUE(pic);
  // The bitmap's rows top first: 102030 405060 708090 / A0B0C0 D0E0F0 010203, from the corner.
  const uint32_t bitmap[2][3] = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0xD0E0F0, 0x010203}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(at(*pic, 10 + x, 10 + y), bitmap[y][x]) << x << "," << y;
  EXPECT_EQ(at(*pic, 13, 10), kFace);
  // The icon's rows: red, green, blue and a masked pixel; white, black, grey, yellow.
  const uint32_t image[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, kFace}, {0xFFFFFF, 0x000000, 0x808080, 0xFFFF00}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(at(*pic, 80 + x, 10 + y), image[y][x]) << "icon " << x << "," << y;
  DestroyIcon(icon);
  DeleteObject(marks);
}

// Rows from the first to the last that hold ink in the control's rectangle.
int ink_extent(const winplat::WindowPicture& pic, const RECT& r) {
  int first = -1, last = -1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      uint32_t c = pic.at(pic.client.x + x, pic.client.y + y);
      if (((c >> 16) & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(PictureTest, TextsBreakBetweenWordsAndBetweenJapaneseCharactersOnly) {
  MoveWindow(parent_, 0, 0, 300, 120, FALSE);
  // The 12-pixel font's lines are at most 16 pixels apart; a word wider than its box stays on one line.
  struct Case {
    const char16_t* text;
    int width;
    bool two_lines;
  } const cases[] = {
      {u"mm", 12, false},
      {u"Tape width", 40, true},
      {u"テープ幅取得", 40, true},
      {u"テープ幅取得", 120, false},
  };
  for (const Case& c : cases) {
    HWND label = CreateWindowExW(0, WC_STATICW, c.text, WS_CHILD | WS_VISIBLE, 10, 10, c.width, 80, parent_,
                                 reinterpret_cast<HMENU>(1), nullptr, nullptr);
    auto pic = winplat::DrawWindowPicture(parent_);
    ASSERT_TRUE(pic);
    int rows = ink_extent(*pic, placed(label));
    EXPECT_GT(rows, 0);
    if (c.two_lines) {
      EXPECT_GT(rows, 16) << c.width;
    } else {
      EXPECT_LE(rows, 16) << c.width;
    }
    DestroyWindow(label);
  }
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
