// Classes and windows: registration, creation and its messages, the window's own data, finding
// windows, and who may destroy one.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Checks the life of window classes and windows through the return value and last error of each
// call, and through the messages a window receives. Most tests make message-only windows with
// make_window, whose Handler pointer travels as the creation parameter and is kept in
// GWLP_USERDATA, so the Handler must outlive its window. The cross-thread test uses an Owner,
// which pumps messages on its own thread. The cross-process test hands a window handle to a child
// process as decimal text and reads the verdict from its exit code.
class WindowTest : public testkit::MachineTest {};

// Needs no Handler, so a window of this class can be made with a null creation parameter.
LRESULT CALLBACK plain_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

TEST_F(WindowTest, ClassesAreRegisteredOnceAndGoOnlyWithoutWindows) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &plain_proc;
  wc.lpszClassName = u"Orbell.Plain";
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  // Only the case differs from the first name, so the refusal shows that class names are compared
  // without case.
  wc.lpszClassName = u"ORBELL.PLAIN";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_ALREADY_EXISTS});

  // The atom names the class as well as its name.
  HWND h = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)), u"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  // The window made above still uses the class. The refused call must leave the class registered,
  // or the unregistration after DestroyWindow would fail.
  EXPECT_FALSE(UnregisterClassW(u"Orbell.Plain", nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_HAS_WINDOWS});
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(UnregisterClassW(u"orbell.plain", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"Orbell.Plain", nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CLASS_DOES_NOT_EXIST});

  EXPECT_EQ(CreateWindowExW(0, u"Orbell.Plain", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_CANNOT_FIND_WND_CLASS});
  WNDCLASSEXW bad{};
  // One byte short of the structure. The other required fields are filled in, so the size is the
  // reason for the refusal.
  bad.cbSize = sizeof bad - 1;
  bad.lpfnWndProc = &plain_proc;
  bad.lpszClassName = u"Orbell.Bad";
  EXPECT_EQ(RegisterClassExW(&bad), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(WindowTest, CreationAndDestructionMessagesComeInOrder) {
  std::vector<UINT> seen;
  void* create_param = nullptr;
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    seen.push_back(msg);
    // WM_CREATE carries the CREATESTRUCTW in lParam; make_window put the handler's address in its
    // lpCreateParams.
    if (msg == WM_CREATE) create_param = reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams;
    return std::nullopt;
  };
  HWND h = make_window(&handler);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(create_param, &handler);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(DestroyWindow(h));
  // The comparison is exact, so an additional message fails it as well. WM_NCCREATE is in the list
  // because test_proc stores the handler before it looks it up.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

// The two messages refuse in different ways: WM_NCCREATE with zero, WM_CREATE with -1.
TEST_F(WindowTest, AWindowThatRefusesCreationIsNotMade) {
  struct Case {
    UINT msg;
    LRESULT answer;
  } cases[] = {{WM_NCCREATE, FALSE}, {WM_CREATE, -1}};
  for (const auto& c : cases) {
    HWND made = nullptr;
    Handler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // make_window returns null on refusal, so the procedure is the only place to learn the
      // handle that must be dead afterwards.
      made = h;
      if (msg == c.msg) return c.answer;
      return std::nullopt;
    };
    EXPECT_EQ(make_window(&handler), nullptr) << c.msg;
    EXPECT_FALSE(IsWindow(made)) << c.msg;
  }
}

TEST_F(WindowTest, WindowDataByIndex) {
  Handler none;
  HWND h = make_window(&none);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&none));
  // The previous value comes back; the extra bytes of the class are there and start zeroed.
  struct Case {
    // Offsets 0 and 8 are the two pointer-sized slots in the 16 extra bytes that
    // register_test_class asks for.
    int index;
  } cases[] = {{GWLP_USERDATA}, {GWLP_ID}, {0}, {8}};
  for (const auto& c : cases) {
    LONG_PTR before = GetWindowLongPtrW(h, c.index);
    if (c.index >= 0) {
      EXPECT_EQ(before, 0) << c.index;
    }
    // A return of 0 can mean failure or a previous value of 0, so the error is cleared first and
    // checked after.
    SetLastError(0);
    // The value needs more than 32 bits, so a slot that kept only a LONG would be caught. From
    // here GWLP_USERDATA no longer points to a Handler, and test_proc must not receive another
    // message for this window.
    EXPECT_EQ(SetWindowLongPtrW(h, c.index, 0x1234567890LL), before) << c.index;
    EXPECT_EQ(GetLastError(), 0u) << c.index;
    EXPECT_EQ(GetWindowLongPtrW(h, c.index), 0x1234567890LL) << c.index;
  }
  // A value takes 8 bytes, so offset 9 would end at 17, past the 16 extra bytes; 16 starts behind
  // them; -100 is no defined index.
  for (int bad : {9, 16, -100}) {
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(h, bad), 0) << bad;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_INDEX}) << bad;
  }
  // A new procedure receives the messages from then on.
  static int calls;
  // The counter is static because a lambda with captures cannot become a WNDPROC. It is reset so
  // that a repeated run starts from zero.
  calls = 0;
  WNDPROC counting = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    ++calls;
    return m == WM_USER ? 77 : DefWindowProcW(w, m, wp, lp);
  };
  // The replacement must happen before any message is sent, since test_proc would treat the number
  // now in GWLP_USERDATA as a Handler pointer.
  EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting)),
            reinterpret_cast<LONG_PTR>(&test_proc));
  EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 77);
  EXPECT_EQ(calls, 1);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(h, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  DestroyWindow(h);
  EXPECT_EQ(GetWindowThreadProcessId(h, &pid), 0u);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

TEST_F(WindowTest, FindWindowSeesTopLevelWindowsAndMessageOnlyOnesThroughTheirParent) {
  Handler none;
  HWND top = make_window(&none, nullptr, u"Orbell Status");
  // Same class and title as the first window, so only the parent tells the two apart.
  HWND hidden = make_window(&none, HWND_MESSAGE, u"Orbell Status");
  ASSERT_TRUE(top && hidden);
  EXPECT_EQ(FindWindowW(kClass, nullptr), top);
  EXPECT_EQ(FindWindowW(nullptr, u"orbell status"), top);
  EXPECT_EQ(FindWindowW(kClass, u"Other"), nullptr);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, u"Orbell Status"), hidden);
  // The search starts after the given window, and no further match follows it.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, hidden, kClass, nullptr), nullptr);
  DestroyWindow(top);
  EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr);
  DestroyWindow(hidden);
}

TEST_F(WindowTest, OnlyTheOwnerThreadDestroysItsWindow) {
  Event destroyed;
  DWORD destroyed_on = 0;
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_DESTROY) {
      // A plain DWORD is enough: it is written before the event is set and read only after the
      // wait on it has succeeded.
      destroyed_on = GetCurrentThreadId();
      destroyed.set();
    }
    return std::nullopt;
  };
  // Declared after the handler and the event, so its destructor joins the thread before they go
  // away.
  Owner owner(&handler);
  EXPECT_FALSE(DestroyWindow(owner.hwnd()));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_TRUE(IsWindow(owner.hwnd()));
  // WM_CLOSE goes to DefWindowProcW, which destroys the window on its own thread.
  EXPECT_TRUE(PostMessageW(owner.hwnd(), WM_CLOSE, 0, 0));
  ASSERT_TRUE(destroyed.wait());
  EXPECT_EQ(destroyed_on, owner.tid());
  while (IsWindow(owner.hwnd())) SwitchToThread();  // WM_NCDESTROY is still to come
  // Only valid after the loop above has seen the window disappear; until then a post could still
  // succeed.
  EXPECT_FALSE(PostMessageW(owner.hwnd(), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

// Makes windows of its own, then tries the parent's window handle (args[0]).
TESTKIT_CHILD(foreign_window) {
  Handler none;
  // Several windows make it likelier that a handle value from the parent would coincide with one
  // of these if values repeated between processes.
  HWND own[4];
  for (HWND& h : own)
    if (!(h = make_window(&none))) return 1;
  // Reverses the std::to_string of the parent test. Each failed step returns its own exit code,
  // which the parent's comparison with 0 then shows.
  auto parent_window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::stoull(args.at(0))));
  if (IsWindow(parent_window)) return 2;
  if (PostMessageW(parent_window, WM_USER, 0, 0) || GetLastError() != ERROR_INVALID_WINDOW_HANDLE) return 3;
  MSG m;
  if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return 4;  // not taken for one of its own
  return 0;
}

TEST_F(WindowTest, AWindowHandleOfAnotherProcessNamesNoneOfItsWindows) {
  Handler none;
  HWND h = make_window(&none);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(testkit::run_child("foreign_window", {std::to_string(reinterpret_cast<ULONG_PTR>(h))}), 0);
  MSG m;
  // The child's post must not have arrived here either, so the parent's queue has to be empty.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(h);
}

}  // namespace
