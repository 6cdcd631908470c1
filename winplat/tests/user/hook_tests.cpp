// Thread hooks: WH_CALLWNDPROC sees what is sent to the thread's windows before their procedures do;
// WH_MSGFILTER sees what a modal dialog's loop takes before the dialog does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/scripted_user.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Installs hooks and logs what they see, in order, beside what the window procedure or dialog
// sees. Hook procedures are plain functions without a context argument, so each test shares its
// log and hook handles with them through globals and must point the log at its own vector before
// messages flow. The handles are kept to pass calls on with CallNextHookEx and to unhook at the
// end. The modal dialog runs on a second thread, because showing it blocks its caller.
class HookTest : public testkit::MachineTest {};

// Points at a vector local to the running test, so the hooks have to be removed before that vector
// goes away.
std::vector<std::string>* g_seen;
HHOOK g_first, g_second;

// The message's own parameters are in the CWPSTRUCT; the hook's wp tells whether the current
// thread sent it. Sending 7 from the window's own thread is logged as "first 7 1". Other messages
// pass unlogged.
LRESULT CALLBACK first_hook(int code, WPARAM wp, LPARAM lp) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->message == WM_USER) g_seen->push_back("first " + std::to_string(cwp->wParam) + " " + std::to_string(wp));
  return CallNextHookEx(g_first, code, wp, lp);
}

LRESULT CALLBACK second_hook(int code, WPARAM wp, LPARAM lp) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->message == WM_USER) g_seen->push_back("second " + std::to_string(cwp->lParam));
  // Hands the call to the hook installed earlier; without this first_hook would not run while both
  // are installed.
  return CallNextHookEx(g_second, code, wp, lp);
}

TEST_F(HookTest, CallWndProcHooksSeeSentMessagesNewestFirstBeforeTheProcedure) {
  std::vector<std::string> seen;
  g_seen = &seen;
  Handler handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) seen.push_back("procedure");
    return std::nullopt;
  };
  HWND h = make_window(&handler);
  g_first = SetWindowsHookExW(WH_CALLWNDPROC, &first_hook, nullptr, GetCurrentThreadId());
  g_second = SetWindowsHookExW(WH_CALLWNDPROC, &second_hook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(g_first && g_second);
  SendMessageW(h, WM_USER, 7, 9);
  EXPECT_EQ(seen, (std::vector<std::string>{"second 9", "first 7 1", "procedure"}));

  // A posted message is dispatched, not sent: the hooks do not see it.
  seen.clear();
  PostMessageW(h, WM_USER, 1, 1);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, h, 0, 0, PM_REMOVE));
  DispatchMessageW(&m);
  EXPECT_EQ(seen, (std::vector<std::string>{"procedure"}));

  EXPECT_TRUE(UnhookWindowsHookEx(g_second));
  SetLastError(0xDEAD);
  // The handle died with the first removal, so a second one must fail.
  EXPECT_FALSE(UnhookWindowsHookEx(g_second));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HOOK_HANDLE});
  seen.clear();
  SendMessageW(h, WM_USER, 3, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 3 1", "procedure"}));
  EXPECT_TRUE(UnhookWindowsHookEx(g_first));
  DestroyWindow(h);
}

TEST_F(HookTest, AMessageSentFromAnotherThreadIsSeenOnTheWindowsThread) {
  std::vector<std::string> seen;
  g_seen = &seen;
  Handler none;
  Event hooked;
  // The hook is for one thread, so it is installed inside the callback, on the window's thread,
  // and removed there after pump().
  Owner owner(&none, [&](HWND) {
    g_first = SetWindowsHookExW(WH_CALLWNDPROC, &first_hook, nullptr, GetCurrentThreadId());
    hooked.set();
    pump();
    UnhookWindowsHookEx(g_first);
  });
  // Sending before the hook is in place would leave the log empty.
  ASSERT_TRUE(hooked.wait());
  // SendMessageW returns only after the other thread has handled the message, so the log can be
  // read without a lock.
  SendMessageW(owner.hwnd(), WM_USER, 5, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 5 0"}));  // wParam 0: not sent by the hooked thread
}

TEST_F(HookTest, UnknownKindsAndMissingProceduresAreRefused) {
  struct Case {
    int kind;
    HOOKPROC proc;
    DWORD error;
  } cases[] = {{99, &first_hook, ERROR_INVALID_HOOK_FILTER}, {WH_CALLWNDPROC, nullptr, ERROR_INVALID_PARAMETER}};
  // Each case has exactly one bad argument, which ties the error code to it.
  for (const auto& c : cases) {
    SetLastError(0xDEAD);
    EXPECT_EQ(SetWindowsHookExW(c.kind, c.proc, nullptr, GetCurrentThreadId()), nullptr) << c.kind;
    EXPECT_EQ(GetLastError(), c.error) << c.kind;
  }
}

std::vector<int>* g_filter_codes;
HHOOK g_filter;

// Keeps Escape from the dialog; lets everything else through.
LRESULT CALLBACK escape_filter(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (m->message == WM_KEYDOWN) {
    g_filter_codes->push_back(code);
    // A nonzero return makes CallMsgFilterW answer TRUE, and the dialog's loop then drops the
    // message.
    if (m->wParam == VK_ESCAPE) return 1;
  }
  return CallNextHookEx(g_filter, code, wp, lp);
}

// Ends the dialog with the id of the button as its result, so Enter on the default button gives
// IDOK.
INT_PTR CALLBACK ends_on_command(HWND h, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m != WM_COMMAND || (LOWORD(wp) != IDOK && LOWORD(wp) != IDCANCEL)) return FALSE;
  EndDialog(h, LOWORD(wp));
  return TRUE;
}

TEST_F(HookTest, MessageFiltersSeeWhatAModalDialogTakesAndMayKeepIt) {
  MSG plain{};
  plain.message = WM_KEYDOWN;
  EXPECT_FALSE(CallMsgFilterW(&plain, MSGF_DIALOGBOX));  // no filter yet
  std::vector<int> codes;
  g_filter_codes = &codes;
  testkit::RobotAnswers robot;
  // Thread id 0 leaves the hook untied to a single thread; the dialog's loop runs on another
  // thread than this one.
  g_filter = SetWindowsHookExW(WH_MSGFILTER, &escape_filter, nullptr, 0);
  ASSERT_NE(g_filter, nullptr);
  INT_PTR result = 0;
  std::thread shower([&] { result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), nullptr, &ends_on_command, 0); });
  testkit::Dialog d = testkit::Dialog::WaitFor(101);
  ASSERT_TRUE(d);
  // Had Escape got through, it would have become IDCANCEL and closed the dialog. Enter passes the
  // filter and closes it with IDOK.
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(IsWindow(d.hwnd())) << "Escape reached the dialog";
  EXPECT_TRUE(d.Press(VK_RETURN));
  EXPECT_TRUE(d.WaitClosed());
  // The result is written by the other thread and may be read only after the join.
  shower.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(codes, (std::vector<int>{MSGF_DIALOGBOX, MSGF_DIALOGBOX}));
  // Comes after the comparison of codes because this call adds a third entry.
  plain.wParam = VK_ESCAPE;  // the filter answers a direct call too
  EXPECT_TRUE(CallMsgFilterW(&plain, MSGF_MESSAGEBOX));
  EXPECT_TRUE(UnhookWindowsHookEx(g_filter));
}

}  // namespace
