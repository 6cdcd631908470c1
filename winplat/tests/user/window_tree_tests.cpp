// The window tree and what each window keeps: parents and owners, siblings, ids, text, shown and
// enabled, focus, rectangles, the Z order, properties, the built-in classes and system metrics.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Builds small trees of test windows with top() and child() and checks what the window calls
// report about them: relations, text, state, focus, geometry, order and properties. Handlers
// record chosen messages into a local vector, which is then compared as a whole, so order and
// number both count. Many checks set the last error to 0xDEAD first, so that the expected code
// must come from the call under test. Destroying the root window at the end of a test takes its
// children and owned windows along.
class WindowTreeTest : public testkit::MachineTest {};

// The rectangle is given by its edges and turned into the width and height CreateWindowExW wants.
// For a WS_CHILD window the menu argument carries the control id.
HWND child(HWND parent, int id, DWORD style = WS_VISIBLE, RECT r = {0, 0, 10, 10}, Handler* handler = nullptr) {
  register_test_class();
  return CreateWindowExW(0, kClass, u"", WS_CHILD | style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, handler);
}

// Without WS_CHILD the parent argument names an owner, not a parent. A null handler leaves each
// message to DefWindowProcW.
HWND top(Handler* handler = nullptr, DWORD style = WS_VISIBLE, HWND owner = nullptr) {
  register_test_class();
  return CreateWindowExW(0, kClass, u"", style, 0, 0, 100, 100, owner, nullptr, nullptr, handler);
}

// EnumChildWindows goes on while this returns nonzero. For the ids 1, 2, 99, 4 the third call
// finds three entries and id 99, so both conditions are false and 4 is not visited.
BOOL CALLBACK collect(HWND h, LPARAM lp) {
  auto* out = reinterpret_cast<std::vector<int>*>(lp);
  out->push_back(GetDlgCtrlID(h));
  return out->size() < 3 || GetDlgCtrlID(h) != 99;  // a window with id 99 ends the walk once three are seen
}

TEST_F(WindowTreeTest, ChildrenKeepCreationOrderAndAreFoundById) {
  HWND dlg = top();
  HWND a = child(dlg, 10), b = child(dlg, 11), c = child(dlg, 12);
  HWND inner = child(b, 20);
  ASSERT_TRUE(dlg && a && b && c && inner);

  EXPECT_EQ(GetParent(a), dlg);
  EXPECT_EQ(GetParent(inner), b);
  EXPECT_EQ(GetParent(dlg), nullptr);
  // New children go behind their siblings, so GW_CHILD is the oldest one and GW_HWNDNEXT follows
  // creation order. Top-level windows go the other way: the newest comes first.
  EXPECT_EQ(GetWindow(dlg, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_TRUE(IsChild(dlg, inner));
  EXPECT_FALSE(IsChild(a, inner));
  // GA_ROOT climbs the whole parent chain, from inner through b to dlg, where GetParent takes a
  // single step.
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), dlg);

  EXPECT_EQ(GetDlgItem(dlg, 12), c);
  EXPECT_EQ(GetDlgCtrlID(c), 12);
  SetLastError(0xDEAD);
  EXPECT_EQ(GetDlgItem(dlg, 20), nullptr);  // a grandchild is not the dialog's item
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CONTROL_ID_NOT_FOUND});

  // Depth first: the grandchild comes right after its parent.
  std::vector<int> ids;
  EXPECT_TRUE(EnumChildWindows(dlg, &collect, reinterpret_cast<LPARAM>(&ids)));
  EXPECT_EQ(ids, (std::vector<int>{10, 11, 20, 12}));

  // Only the root is destroyed; the loop below checks that the children and the grandchild went
  // with it.
  EXPECT_TRUE(DestroyWindow(dlg));
  for (HWND h : {dlg, a, b, c, inner}) EXPECT_FALSE(IsWindow(h));
}

BOOL CALLBACK collect_handles(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

TEST_F(WindowTreeTest, AnEnumerationStopsWhenTheCallbackSaysSo) {
  HWND dlg = top();
  for (int id : {1, 2, 99, 4}) ASSERT_NE(child(dlg, id), nullptr);
  std::vector<int> ids;
  // The return value is left unchecked, as the list of ids already shows where the walk stopped.
  EnumChildWindows(dlg, &collect, reinterpret_cast<LPARAM>(&ids));
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 99}));
  // The desktop's children are the top-level windows.
  std::vector<HWND> tops;
  EXPECT_TRUE(EnumChildWindows(nullptr, &collect_handles, reinterpret_cast<LPARAM>(&tops)));
  // Counts just this window instead of comparing the list, so other top-level windows do not
  // disturb the check.
  EXPECT_EQ(std::count(tops.begin(), tops.end(), dlg), 1);
  DestroyWindow(dlg);
}

TEST_F(WindowTreeTest, ATopLevelWindowMadeWithAParentIsOwnedAndPopupsNameTheirOwner) {
  HWND owner = top();
  HWND owner_child = child(owner, 5);
  HWND popup = top(nullptr, WS_POPUP, owner_child);  // the owner is the root of what was named
  HWND overlapped = top(nullptr, WS_OVERLAPPED, owner);
  ASSERT_TRUE(owner && popup && overlapped);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetParent(popup), owner);
  EXPECT_EQ(GetWindow(overlapped, GW_OWNER), owner);
  // GetParent reports an owner only for WS_POPUP windows. The overlapped window has the same
  // owner, but only GW_OWNER shows it.
  EXPECT_EQ(GetParent(overlapped), nullptr);
  // For a top-level window this index gives the owner, although its name speaks of a parent.
  EXPECT_EQ(GetWindowLongPtrW(popup, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(owner));
  // Owned windows go with their owner.
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_FALSE(IsWindow(overlapped));
}

TEST_F(WindowTreeTest, DestructionMessagesGoParentFirstAndNcDestroyChildFirst) {
  // Both handlers write into one vector, tagged P for the parent and C for the child, so the order
  // between the windows is kept.
  std::vector<std::pair<char, UINT>> seen;
  Handler outer = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_DESTROY || m == WM_NCDESTROY) seen.emplace_back('P', m);
    return std::nullopt;
  };
  Handler inner = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_DESTROY || m == WM_NCDESTROY) seen.emplace_back('C', m);
    return std::nullopt;
  };
  HWND p = top(&outer);
  ASSERT_NE(child(p, 1, WS_VISIBLE, {0, 0, 1, 1}, &inner), nullptr);
  DestroyWindow(p);
  // WM_DESTROY runs down the tree while the children still exist; WM_NCDESTROY runs back up, so a
  // parent's last message comes after its children's.
  std::vector<std::pair<char, UINT>> expected{{'P', WM_DESTROY}, {'C', WM_DESTROY}, {'C', WM_NCDESTROY},
                                              {'P', WM_NCDESTROY}};
  EXPECT_EQ(seen, expected);
}

TEST_F(WindowTreeTest, AChildNeedsAParent) {
  SetLastError(0xDEAD);
  // A built-in class is used, so the missing parent is the only reason left for the refusal.
  EXPECT_EQ(CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_TLW_WITH_WSCHILD});
}

TEST_F(WindowTreeTest, TextGoesThroughTheWindowsMessages) {
  std::vector<UINT> seen;
  Handler handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SETTEXT || m == WM_GETTEXT || m == WM_GETTEXTLENGTH) seen.push_back(m);
    return std::nullopt;
  };
  HWND h = top(&handler);
  EXPECT_TRUE(SetWindowTextW(h, u"Hello"));
  EXPECT_EQ(GetWindowTextLengthW(h), 5);
  // Buffer sizes around the needed 6: one short keeps the NUL and cuts a character.
  struct Case {
    int size;
    int copied;
    std::u16string text;
  } cases[] = {{5, 4, u"Hell"}, {6, 5, u"Hello"}, {7, 5, u"Hello"}, {1, 0, u""}};
  for (const auto& c : cases) {
    char16_t buf[8];
    // Filled with a marker so that the terminating NUL must come from the call itself. With size 1
    // the NUL is all that fits, and the string reads as empty.
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(GetWindowTextW(h, buf, c.size), c.copied) << c.size;
    EXPECT_EQ(std::u16string(buf), c.text) << c.size;
  }
  // Only the first three entries matter: one set, one length query and the first of the four reads
  // in the loop.
  EXPECT_EQ(seen.front(), UINT{WM_SETTEXT});
  EXPECT_EQ(seen[1], UINT{WM_GETTEXTLENGTH});
  EXPECT_EQ(seen[2], UINT{WM_GETTEXT});
  // A null text clears the title, the same as an empty string.
  EXPECT_TRUE(SetWindowTextW(h, nullptr));
  EXPECT_EQ(GetWindowTextLengthW(h), 0);
  DestroyWindow(h);
  char16_t buf[4];
  SetLastError(0xDEAD);
  EXPECT_EQ(GetWindowTextW(h, buf, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  SetLastError(0xDEAD);
  EXPECT_FALSE(SetWindowTextW(h, u"x"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

TEST_F(WindowTreeTest, ShownAndEnabledAnswerThePreviousStateAndNotifyOnlyOnChange) {
  std::vector<std::pair<UINT, WPARAM>> seen;
  Handler handler = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SHOWWINDOW || m == WM_ENABLE) seen.emplace_back(m, wp);
    return std::nullopt;
  };
  // The parent starts without WS_VISIBLE while the child has it, so the child's own state and its
  // visibility on the screen differ.
  HWND p = top(nullptr, 0);
  HWND c = child(p, 1, WS_VISIBLE, {0, 0, 1, 1}, &handler);
  EXPECT_FALSE(IsWindowVisible(c));  // its parent is hidden
  // The answer is the child's own WS_VISIBLE bit before the call, not whether it could be seen. It
  // was already set, so nothing changes and no message is sent.
  EXPECT_TRUE(ShowWindow(c, SW_SHOW));
  // False because the parent was hidden until now; showing it makes the child visible without a
  // call on the child.
  EXPECT_FALSE(ShowWindow(p, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_TRUE(ShowWindow(c, SW_HIDE));
  EXPECT_FALSE(ShowWindow(c, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(c));

  EXPECT_TRUE(IsWindowEnabled(c));
  // EnableWindow answers whether the window was disabled before, the reverse of what
  // IsWindowEnabled tells.
  EXPECT_FALSE(EnableWindow(c, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(c, FALSE));   // was disabled
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(GetWindowLongPtrW(c, GWL_STYLE) & WS_DISABLED);
  EXPECT_TRUE(EnableWindow(c, TRUE));
  // Seven calls on the child lead to three messages: the first hide, the first disable and the
  // enable. The repeated ones leave the state as it was.
  std::vector<std::pair<UINT, WPARAM>> expected{{WM_SHOWWINDOW, FALSE}, {WM_ENABLE, FALSE}, {WM_ENABLE, TRUE}};
  EXPECT_EQ(seen, expected);
  DestroyWindow(p);
  SetLastError(0xDEAD);
  EXPECT_FALSE(ShowWindow(p, SW_SHOW));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  EXPECT_FALSE(IsWindowEnabled(p));
}

TEST_F(WindowTreeTest, AnotherThreadsWindowHearsOfTheChangeOnItsOwnThreadWithoutTheCallerWaiting) {
  Event enabled;
  DWORD heard_on = 0;
  Event release;
  Handler handler = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    // Only the disabling counts, which has a zero wParam.
    if (m == WM_ENABLE && !wp) {
      heard_on = GetCurrentThreadId();
      enabled.set();
    }
    return std::nullopt;
  };
  // The body replaces the default loop, so the thread reads no messages until release is set. It
  // must still call pump() afterwards, to deliver the notification and to take the WM_QUIT from
  // Owner's destructor.
  Owner owner(&handler, [&](HWND) {
    release.wait();  // busy: not reading its queue
    pump();
  });
  EXPECT_FALSE(EnableWindow(owner.hwnd(), FALSE));  // returns although the owner does not read its queue
  // The state has already changed although the window has not yet heard of it.
  EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));
  release.set();
  ASSERT_TRUE(enabled.wait());
  // heard_on needs no lock, because the event orders the write before this read.
  EXPECT_EQ(heard_on, owner.tid());
}

TEST_F(WindowTreeTest, FocusMovesWithKillThenSetAndLeavesADisabledWindow) {
  // Each entry is the window's number, the message and its wParam, which names the other window in
  // the change.
  std::vector<std::tuple<int, UINT, WPARAM>> seen;
  HWND p = top();
  Handler first = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SETFOCUS || m == WM_KILLFOCUS) seen.emplace_back(1, m, wp);
    return std::nullopt;
  };
  Handler second = [&](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_SETFOCUS || m == WM_KILLFOCUS) seen.emplace_back(2, m, wp);
    return std::nullopt;
  };
  HWND a = child(p, 1, WS_VISIBLE, {0, 0, 1, 1}, &first);
  HWND b = child(p, 2, WS_VISIBLE, {0, 0, 1, 1}, &second);
  // Drops any focus that creating the windows may have given, so that the next call starts from no
  // focus and returns null.
  SetFocus(nullptr);
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), a);
  // Focus on a child activates its top-level window.
  EXPECT_EQ(GetActiveWindow(), p);
  EXPECT_EQ(SetFocus(b), a);
  auto wp = [](HWND h) { return reinterpret_cast<WPARAM>(h); };
  std::vector<std::tuple<int, UINT, WPARAM>> expected{
      {1, WM_SETFOCUS, 0}, {1, WM_KILLFOCUS, wp(b)}, {2, WM_SETFOCUS, wp(a)}};
  // The losing window hears first and is told who gains the focus; the gaining one is then told
  // who lost it. The very first WM_SETFOCUS has 0, as no window had the focus.
  EXPECT_EQ(seen, expected);
  seen.clear();
  EnableWindow(b, FALSE);
  // Disabling the focused window clears the focus; it is not passed on to a sibling.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(seen, (std::vector<std::tuple<int, UINT, WPARAM>>{{2, WM_KILLFOCUS, 0}}));

  // A window of another thread cannot take this thread's focus.
  Handler none;
  Owner other(&none);
  SetLastError(0xDEAD);
  EXPECT_EQ(SetFocus(other.hwnd()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  DestroyWindow(p);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowTreeTest, RectanglesAreInTheParentsClientCoordinates) {
  // A popup without border or caption, so its client area starts exactly at its window position of
  // 100, 200.
  HWND p = CreateWindowExW(0, u"Static", u"", WS_POPUP, 100, 200, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND c = child(p, 1, WS_VISIBLE, {10, 20, 40, 60});
  RECT r{};
  EXPECT_TRUE(GetWindowRect(c, &r));
  // The child's edges on the screen are the parent's origin plus its own: 100 + 10 and 200 + 20,
  // then 30 wide and 40 high, which gives 140 and 260.
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.top, 220);
  EXPECT_EQ(r.right, 140);
  EXPECT_EQ(r.bottom, 260);
  EXPECT_TRUE(GetClientRect(c, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 40);

  POINT pts[2] = {{0, 0}, {5, 5}};
  // The return value packs the shift that was applied, x in the low word and y in the high word.
  // The point 5, 5 becomes 15, 25.
  EXPECT_EQ(MapWindowPoints(c, p, pts, 2), MAKELONG(10, 20));
  EXPECT_EQ(pts[1].x, 15);
  EXPECT_EQ(pts[1].y, 25);
  POINT s{115, 225};
  // The child's client origin is at 110, 220 on the screen, so 115, 225 becomes 5, 5.
  EXPECT_TRUE(ScreenToClient(c, &s));
  EXPECT_EQ(s.x, 5);
  EXPECT_EQ(s.y, 5);
  EXPECT_TRUE(ClientToScreen(c, &s));
  EXPECT_EQ(s.x, 115);

  // Moving the parent moves the child on the screen; SWP_NOMOVE keeps the place, SWP_NOSIZE the size.
  EXPECT_TRUE(MoveWindow(p, 0, 0, 300, 300, TRUE));
  // The parent is now at 0, 0 and the child still at 10, 20 in it. The 1, 2 given here is ignored
  // and only the size applies: right is 10 + 50 and bottom 20 + 60.
  EXPECT_TRUE(SetWindowPos(c, nullptr, 1, 2, 50, 60, SWP_NOMOVE | SWP_NOZORDER));
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(r.bottom, 80);
  // Now the zero size is ignored and the place applies: left is 1, and bottom is 2 plus the kept
  // height of 60.
  EXPECT_TRUE(SetWindowPos(c, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  GetWindowRect(c, &r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 62);
  SetLastError(0xDEAD);
  EXPECT_FALSE(GetWindowRect(reinterpret_cast<HWND>(0x1234), &r));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  DestroyWindow(p);
}

TEST_F(WindowTreeTest, NewTopLevelWindowsComeFirstAndTopmostOnesStayAbove) {
  // Each new top-level window goes in front, so the order from the top is c, b, a.
  HWND a = top(), b = top(), c = top();
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // The order becomes a, c, b. SWP_NOMOVE and SWP_NOSIZE make the four zeros irrelevant, so only
  // the order changes.
  EXPECT_TRUE(SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_TRUE(GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
  // HWND_TOP brings a window to the top of the windows that are not topmost.
  EXPECT_TRUE(SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  // b has passed c but not the topmost a: the order is a, b, c.
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  // The topmost flag has to go before HWND_BOTTOM is tried, so that a is an ordinary window when
  // it is moved behind c.
  EXPECT_TRUE(SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_FALSE(GetWindowLongPtrW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
  EXPECT_TRUE(SetForegroundWindow(c));
  EXPECT_EQ(GetForegroundWindow(), c);
  for (HWND h : {a, b, c}) DestroyWindow(h);
  // The foreground window c was destroyed together with a and b, so none of them may still be
  // reported.
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowTreeTest, PropertiesByNameWithoutCaseOrByAtom) {
  HWND h = top();
  // A property keeps just the value, so small integers can stand as handles as long as nobody uses
  // them as real ones.
  auto v = [](int n) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(n)); };
  EXPECT_TRUE(SetPropW(h, u"Orbell.Context", v(1)));
  // The atom is a key of its own beside the string name, and both values must be found
  // independently.
  EXPECT_TRUE(SetPropW(h, MAKEINTATOM(0xC123), v(2)));
  EXPECT_EQ(GetPropW(h, u"ORBELL.context"), v(1));
  EXPECT_EQ(GetPropW(h, MAKEINTATOM(0xC123)), v(2));
  EXPECT_EQ(GetPropW(h, u"other"), nullptr);
  // Removal hands back the stored value, so the caller can release what it stood for. A second
  // removal finds nothing and gives null.
  EXPECT_EQ(RemovePropW(h, u"orbell.context"), v(1));
  EXPECT_EQ(GetPropW(h, u"Orbell.Context"), nullptr);
  EXPECT_EQ(RemovePropW(h, u"Orbell.Context"), nullptr);
  DestroyWindow(h);
  SetLastError(0xDEAD);
  EXPECT_FALSE(SetPropW(h, u"x", v(1)));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

TEST_F(WindowTreeTest, TheBuiltInClassesAreThereByNameAndCannotBeUnregistered) {
  // The names are written in mixed case on purpose, since class lookup ignores case.
  for (const char16_t* name : {u"Button", u"edit", u"STATIC", u"ComboBox", u"ListBox", u"msctls_updown32",
                               u"msctls_trackbar32", u"SysTabControl32", u"msctls_progress32", u"#32770"}) {
    HWND h = CreateWindowExW(0, name, u"t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // The names are plain ASCII, so copying each char16_t into a char for the failure text loses
    // nothing.
    ASSERT_NE(h, nullptr) << std::string(name, name + std::char_traits<char16_t>::length(name));
    char16_t cls[32];
    EXPECT_GT(GetClassNameW(h, cls, 32), 0);
    DestroyWindow(h);
  }
  // The same predefined atom that dialog templates use for a button also works as the class
  // argument here.
  HWND b = CreateWindowExW(0, MAKEINTATOM(0x0080), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  char16_t cls[7];
  // A buffer of 7 holds the six letters and the NUL; the returned length leaves the NUL out.
  EXPECT_EQ(GetClassNameW(b, cls, 7), 6);
  EXPECT_EQ(std::u16string(cls), u"Button");
  EXPECT_EQ(GetClassNameW(b, cls, 4), 3);  // cut to the buffer, NUL kept
  EXPECT_EQ(std::u16string(cls), u"But");
  DestroyWindow(b);
  SetLastError(0xDEAD);
  // The answer is that the class does not exist, not that it has windows: a built-in class does
  // not count as one this process registered.
  EXPECT_FALSE(UnregisterClassW(u"Button", nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_DOES_NOT_EXIST});
}

TEST_F(WindowTreeTest, SystemMetricsOfTheOneDisplay) {
  // The expected values describe one fixed 1920 by 1080 display. The last row is an index without
  // a metric, which must give 0.
  struct Case {
    int index;
    int value;
  } cases[] = {{SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXICON, 32}, {SM_CYSMICON, 16}, {SM_CMONITORS, 1},
               {9999, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

}  // namespace
