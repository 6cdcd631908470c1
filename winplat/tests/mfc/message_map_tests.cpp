// Static message maps on framework windows: the most derived class's entry wins, the base's maps are
// searched next, and an unmapped message goes to the default window procedure.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

#include "testkit/machine_test.h"

namespace {

// Sends private messages to real windows and checks which class's handler answers. Handlers leave
// a mark, either a number in a shared list or a flag, so that a test can tell which ones ran and
// in what order. The tests also follow the link between window and object through creation,
// refusal and destruction.
constexpr UINT kPing = WM_USER + 10, kBoth = WM_USER + 11, kBaseOnly = WM_USER + 12;

class BaseWnd : public CWnd {
 public:
  std::vector<int> heard;
  LRESULT OnBoth(WPARAM, LPARAM) { return heard.push_back(1), 1; }
  LRESULT OnBaseOnly(WPARAM w, LPARAM) { return heard.push_back(2), static_cast<LRESULT>(w) * 2; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_MESSAGE(kBoth, &BaseWnd::OnBoth)
ON_MESSAGE(kBaseOnly, &BaseWnd::OnBaseOnly)
END_MESSAGE_MAP()

class CommandWnd : public BaseWnd {
 public:
  int create_answer = 0;
  bool created = false, destroyed = false, command = false;
  int OnCreate(LPCREATESTRUCTW cs) {
    created = cs != nullptr;
    // An answer of -1 to WM_CREATE makes window creation fail, and 0 lets it go on.
    return create_answer;
  }
  void OnDestroy() { destroyed = true; }
  LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
  LRESULT OnBothHere(WPARAM, LPARAM) { return heard.push_back(3), 3; }
  void OnGo() { command = true; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandWnd, BaseWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_MESSAGE(kPing, &CommandWnd::OnPing)
ON_MESSAGE(kBoth, &CommandWnd::OnBothHere)
ON_COMMAND(77, &CommandWnd::OnGo)
END_MESSAGE_MAP()

using MessageMap = testkit::MachineTest;

TEST_F(MessageMap, HandlersAreFoundMostDerivedFirst) {
  CommandWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, u"", 0, RECT{0, 0, 0, 0}, CWnd::GetDesktopWindow(), 0));
  EXPECT_TRUE(w.created);
  EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
  EXPECT_EQ(w.SendMessage(kPing, 40, 2), 42);
  EXPECT_EQ(w.SendMessage(kBoth), 3);
  EXPECT_EQ(w.SendMessage(kBaseOnly, 21), 42);
  // The message mapped in both classes left only the derived class's 3, and the one mapped only in
  // the base left 2 and returned 21 * 2 = 42.
  EXPECT_EQ(w.heard, (std::vector<int>{3, 2}));
  w.SendMessage(WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), 0);
  EXPECT_TRUE(w.command);
  EXPECT_EQ(w.SendMessage(WM_USER + 99), 0);  // default window procedure

  // Saved because destroying the window clears the member, and the handle is needed for the lookup
  // afterwards.
  HWND hwnd = w.m_hWnd;
  EXPECT_TRUE(w.DestroyWindow());
  EXPECT_TRUE(w.destroyed);
  EXPECT_EQ(w.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(MessageMap, CreateRefusedByWmCreateLeavesNoWindow) {
  CommandWnd w;
  w.create_answer = -1;
  EXPECT_FALSE(w.CreateEx(0, nullptr, u"", 0, RECT{0, 0, 0, 0}, nullptr, 0));
  // The handler did run and received its creation data, so the failure comes from its answer.
  EXPECT_TRUE(w.created);
  EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(MessageMap, ObjectGoingAwayDestroysItsWindow) {
  HWND hwnd = nullptr;
  {
    CommandWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"", 0, RECT{0, 0, 0, 0}, nullptr, 0));
    hwnd = w.m_hWnd;
  }
  // The inner scope has ended the object's life, and its destructor must have destroyed the
  // window.
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
