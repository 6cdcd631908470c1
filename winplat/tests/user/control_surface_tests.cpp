// Owner-drawn and picture statics: drawn on a real DC when shown and after InvalidateRect, and what
// they painted is what a picture of the window shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winplat/ui_picture_control.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

// Checks what statics and buttons paint, by comparing a picture of the control pixel by pixel with
// the expected colours. For owner-drawn controls the parent's handler records each WM_DRAWITEM and
// paints; a step then compares both the recorded messages and the picture. A bitmap static paints
// itself, so there the record must stay empty. One test puts the control on another thread and
// follows its paints through atomics.
constexpr uint32_t kFace = 0xF0F0F0;
// Put in the last error before a step acts, so a paint that changed the caller's last error shows
// up as a different value.
constexpr DWORD kSentinel = 0x5E17;
// Bitmap 801 of the test program: 5 x 3 pixels, pixel (x, y) black, red, green or blue by (x + y) % 4.
constexpr int kStripes = 801;
constexpr LONG kStripesWidth = 5, kStripesHeight = 3;
constexpr uint32_t kStripeColours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Pixel (4, 2) gives (4 + 2) % 4 = 2, green. The values are 0xRRGGBB, as the picture reports them,
// while a COLORREF has red in its low byte.
uint32_t Stripe(int x, int y) { return kStripeColours[(x + y) % 4]; }

// The fixture holds one parent window, hidden until a test shows it. The window is made with the
// address of handler_, so a test can assign a new handler later and the same parent uses it.
class ControlSurfaceTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    handler_ = [this](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
      if (msg != WM_DRAWITEM) return std::nullopt;
      const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      // Copied because the structure belongs to the message. The hDC in the copy is good only
      // while the message is handled; later checks compare it with null and do not draw on it.
      drawn_.push_back(dis);
      DrawStripes(dis.hDC, offset_);
      return TRUE;
    };
    parent_ = user_test::make_window(&handler_, nullptr, u"Parent");
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // Destroying the parent destroys its child controls too, so tests need not clean up the ones
    // they make under it.
    DestroyWindow(parent_);
    MachineTest::TearDown();
  }

  // What the page of the driver does on WM_DRAWITEM: the bitmap through a memory DC at its own size.
  static void DrawStripes(HDC target, int x) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kStripes));
    HDC memory = CreateCompatibleDC(target);
    ASSERT_TRUE(bitmap && memory);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_TRUE(StretchBlt(target, x, 0, kStripesWidth, kStripesHeight, memory, 0, 0, kStripesWidth, kStripesHeight,
                           SRCCOPY));
    // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
    // first, then the DC and the bitmap are released.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
  }

  HWND Static(DWORD kind, LPCWSTR text, int cx, int cy) {
    // For a child window the menu argument is its control id; 204 comes back as CtlID in
    // WM_DRAWITEM.
    HWND h = CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | kind, 4, 4, cx, cy, parent_,
                             reinterpret_cast<HMENU>(204), GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(h, nullptr);
    return h;
  }

  // The control's picture: the stripes at `x` on the face colour, or every pixel named when not.
  static std::vector<std::string> Mismatches(HWND control, int x0, LONG cx, LONG cy) {
    std::vector<std::string> bad;
    auto pic = winplat::DrawWindowPicture(control);
    // The size is checked first so that the loops below read only pixels the picture has.
    if (!pic || pic->width != cx || pic->height != cy) return {"picture of the wrong size"};
    for (int y = 0; y < cy; ++y)
      for (int x = 0; x < cx; ++x) {
        // With x0 = 3 on a 12 x 6 control, the stripes cover columns 3 to 7 and rows 0 to 2. Pixel
        // (4, 1) is then Stripe(1, 1), green, and (8, 1) is face colour.
        bool in = x >= x0 && x < x0 + kStripesWidth && y < kStripesHeight;
        uint32_t want = in ? Stripe(x - x0, y) : kFace;
        if (pic->at(x, y) != want) bad.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    return bad;
  }

  user_test::Handler handler_;
  HWND parent_ = nullptr;
  std::vector<DRAWITEMSTRUCT> drawn_;
  int offset_ = 0;
};

TEST_F(ControlSurfaceTest, AnOwnerDrawnStaticIsDrawnWhenShownAndAfterInvalidateRect) {
  HWND item = Static(SS_OWNERDRAW, u"Dither Sample", 12, 6);
  EXPECT_TRUE(drawn_.empty());  // its parent is hidden

  struct Step {
    const char* what;
    // A plain function pointer, which only lambdas without captures convert to; that is why the
    // windows come in as arguments.
    void (*act)(HWND parent, HWND item);
    // Differs from step to step, so a picture left over from the step before does not match by
    // chance.
    int offset;
    size_t draws;  // WM_DRAWITEM messages the step brings
    UINT state;
  } const steps[] = {
      {"parent shown", [](HWND p, HWND) { ShowWindow(p, SW_SHOW); }, 0, 1, 0},
      {"item invalidated", [](HWND, HWND i) { InvalidateRect(i, nullptr, TRUE); }, 3, 1, 0},
      {"parent invalidated", [](HWND p, HWND) { InvalidateRect(p, nullptr, FALSE); }, 6, 1, 0},
      {"disabled item invalidated", [](HWND, HWND i) { EnableWindow(i, FALSE), InvalidateRect(i, nullptr, TRUE); }, 1,
       1, ODS_DISABLED},
      {"hidden item invalidated", [](HWND, HWND i) { ShowWindow(i, SW_HIDE), InvalidateRect(i, nullptr, TRUE); }, 4,
       0, 0},
  };
  // Moves only when a step draws. The hidden step sets offset 4 but brings no draw, so the picture
  // must still show the stripes at 1, from the disabled step.
  int shown_offset = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    drawn_.clear();
    offset_ = s.offset;
    SetLastError(kSentinel);
    s.act(parent_, item);
    EXPECT_EQ(GetLastError(), kSentinel);  // the paint leaves the caller's last error alone
    // No messages are pumped after the act, so the draw has to come within the call itself. This
    // is an ASSERT because drawn_[0] is read next.
    ASSERT_EQ(drawn_.size(), s.draws);
    if (s.draws) {
      const DRAWITEMSTRUCT& d = drawn_[0];
      EXPECT_EQ(d.CtlType, UINT{ODT_STATIC});
      EXPECT_EQ(d.CtlID, 204u);
      EXPECT_EQ(d.itemAction, UINT{ODA_DRAWENTIRE});
      EXPECT_EQ(d.itemState, s.state);
      EXPECT_EQ(d.hwndItem, item);
      EXPECT_NE(d.hDC, nullptr);
      EXPECT_EQ(d.rcItem.left, 0);
      EXPECT_EQ(d.rcItem.right, 12);
      EXPECT_EQ(d.rcItem.bottom, 6);
      shown_offset = s.offset;
    }
    EXPECT_EQ(Mismatches(item, shown_offset, 12, 6), std::vector<std::string>{});
  }
}

TEST_F(ControlSurfaceTest, APictureStaticTakesItsBitmapsSizeAndShowsIt) {
  const char16_t ordinal[] = {0xFFFF, kStripes, 0};
  HWND picture = Static(SS_BITMAP, ordinal, 40, 40);
  RECT r{};
  GetClientRect(picture, &r);
  // The static was asked for at 40 x 40, but the bitmap's 5 x 3 decides its size.
  EXPECT_EQ(r.right, kStripesWidth);
  EXPECT_EQ(r.bottom, kStripesHeight);
  auto first = reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_NE(first, nullptr);
  ShowWindow(parent_, SW_SHOW);
  EXPECT_EQ(Mismatches(picture, 0, kStripesWidth, kStripesHeight), std::vector<std::string>{});
  EXPECT_TRUE(drawn_.empty());  // nobody draws a picture static but itself

  // A 2 x 2 white bitmap given by message replaces it at once, at its own size.
  const BYTE white[4] = {0xC0, 0, 0xC0, 0};  // rows of one WORD, the two set bits first
  HBITMAP other = CreateBitmap(2, 2, 1, 1, white);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(other))),
            first);
  GetClientRect(picture, &r);
  EXPECT_EQ(r.right, 2);
  EXPECT_EQ(r.bottom, 2);
  auto pic = winplat::DrawWindowPicture(picture);
  ASSERT_TRUE(pic);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(pic->at(x, y), 0xFFFFFFu) << x << "," << y;
  // The control goes first because it still shows the bitmap; the test made that bitmap and
  // deletes it itself.
  DestroyWindow(picture);
  DeleteObject(other);
}

// InvalidateRect from another thread: the control paints on its own thread, once that thread reads its
// queue.
TEST_F(ControlSurfaceTest, AControlOfAnotherThreadPaintsOnItsOwnThread) {
  // Atomic because the control's thread writes these while this thread polls them.
  std::atomic<int> draws{0};
  std::atomic<DWORD> drawer{0};
  user_test::Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (msg != WM_DRAWITEM) return std::nullopt;
    DrawStripes(reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hDC, 2);
    drawer = GetCurrentThreadId();
    ++draws;
    return TRUE;
  };
  // Guards item and owner, which are plain variables: the thread writes them before set(), and
  // this thread reads them only after wait().
  user_test::Event made;
  HWND item = nullptr;
  DWORD owner = 0;
  std::thread thread([&] {
    owner = GetCurrentThreadId();
    HWND parent = user_test::make_window(&handler, nullptr, u"Other");
    item = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 10, 4, parent,
                           reinterpret_cast<HMENU>(204), nullptr, nullptr);
    ShowWindow(parent, SW_SHOW);
    made.set();
    user_test::pump();
    DestroyWindow(parent);
  });
  ASSERT_TRUE(made.wait());
  // Polls up to 1000 times with 5 ms sleeps, roughly 5 seconds, and stops as soon as the first
  // draw is counted.
  for (int i = 0; i < 1000 && draws < 1; ++i) Sleep(5);
  ASSERT_EQ(draws, 1);  // when shown
  EXPECT_TRUE(InvalidateRect(item, nullptr, TRUE));
  for (int i = 0; i < 1000 && draws < 2; ++i) Sleep(5);
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(drawer, owner);
  EXPECT_EQ(Mismatches(item, 2, 10, 4), std::vector<std::string>{});
  // Ends the thread's pump(), after which it destroys its parent window, and the control with it,
  // on the thread that made them.
  PostThreadMessageW(owner, WM_QUIT, 0, 0);
  thread.join();
}

// An owner-drawn button: its parent paints a mark, red or, while the button is pushed, blue, on white;
// nothing on a change of focus, which must keep what the button shows.
TEST_F(ControlSurfaceTest, AnOwnerDrawnButtonShowsWhatItsParentDrawsForEachState) {
  // The right and bottom edges are exclusive: the mark is columns 2 to 5 and rows 1 to 3.
  static constexpr RECT kMark{2, 1, 6, 4};
  handler_ = [this](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (msg != WM_DRAWITEM) return std::nullopt;
    const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    drawn_.push_back(dis);
    // The action is recorded before this return, so a focus change still counts as a draw although
    // nothing is painted.
    if (dis.itemAction == ODA_FOCUS || !dis.hDC) return TRUE;
    auto fill = [&](const RECT& r, COLORREF c) {
      HBRUSH brush = CreateSolidBrush(c);
      HGDIOBJ old = SelectObject(dis.hDC, brush);
      PatBlt(dis.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
      SelectObject(dis.hDC, old);
      DeleteObject(brush);
    };
    // White covers the whole item, so it must come before the mark or it would wipe it out.
    fill(dis.rcItem, RGB(255, 255, 255));
    fill(kMark, dis.itemState & ODS_SELECTED ? RGB(0, 0, 255) : RGB(255, 0, 0));
    return TRUE;
  };
  HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 4, 4, 12, 6, parent_,
                                reinterpret_cast<HMENU>(205), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  // Gives the focus somewhere to go in the "focus lost" step. It is not owner-drawn.
  HWND other = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE, 20, 4, 12, 6, parent_,
                               reinterpret_cast<HMENU>(206), nullptr, nullptr);
  using Draw = std::pair<UINT, UINT>;  // itemAction, itemState
  struct Step {
    const char* what;
    void (*act)(HWND parent, HWND button, HWND other);
    // Compared in order: on a mouse down the button reports the push first and the focus second.
    // The blue mark comes from the first, as the second paints nothing.
    std::vector<Draw> draws;
    uint32_t mark;
  } const steps[] = {
      {"parent shown", [](HWND p, HWND, HWND) { ShowWindow(p, SW_SHOW); }, {{ODA_DRAWENTIRE, 0}}, 0xFF0000},
      {"pushed", [](HWND, HWND b, HWND) { SendMessageW(b, BM_SETSTATE, TRUE, 0); }, {{ODA_SELECT, ODS_SELECTED}},
       0x0000FF},
      {"released", [](HWND, HWND b, HWND) { SendMessageW(b, BM_SETSTATE, FALSE, 0); }, {{ODA_SELECT, 0}}, 0xFF0000},
      {"mouse down",
       [](HWND, HWND b, HWND) { SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3)); },
       {{ODA_SELECT, ODS_SELECTED}, {ODA_FOCUS, ODS_SELECTED | ODS_FOCUS}},
       0x0000FF},
      {"mouse up", [](HWND, HWND b, HWND) { SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(3, 3)); },
       {{ODA_SELECT, ODS_FOCUS}}, 0xFF0000},
      {"focus lost", [](HWND, HWND, HWND o) { SetFocus(o); }, {{ODA_FOCUS, 0}}, 0xFF0000},
      {"disabled and invalidated",
       [](HWND, HWND b, HWND) { EnableWindow(b, FALSE), InvalidateRect(b, nullptr, TRUE); },
       {{ODA_DRAWENTIRE, ODS_DISABLED}},
       0xFF0000},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    drawn_.clear();
    SetLastError(kSentinel);
    s.act(parent_, button, other);
    EXPECT_EQ(GetLastError(), kSentinel);  // the paints leave the caller's last error alone
    std::vector<Draw> draws;
    for (const DRAWITEMSTRUCT& d : drawn_) {
      if (d.hwndItem != button) continue;
      draws.emplace_back(d.itemAction, d.itemState);
      EXPECT_EQ(d.CtlType, UINT{ODT_BUTTON});
      EXPECT_EQ(d.CtlID, 205u);
      EXPECT_NE(d.hDC, nullptr);
      EXPECT_EQ(d.rcItem.right, 12);
      EXPECT_EQ(d.rcItem.bottom, 6);
    }
    EXPECT_EQ(draws, s.draws);
    auto pic = winplat::DrawWindowPicture(button);
    ASSERT_TRUE(pic && pic->width == 12 && pic->height == 6);
    std::vector<std::string> bad;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x) {
        bool in = x >= kMark.left && x < kMark.right && y >= kMark.top && y < kMark.bottom;
        if (pic->at(x, y) != (in ? s.mark : 0xFFFFFFu)) bad.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    EXPECT_EQ(bad, std::vector<std::string>{});
  }
}

}  // namespace
