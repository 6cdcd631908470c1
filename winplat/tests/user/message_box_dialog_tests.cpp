// MessageBoxW as a dialog: its window and items, its owner disabled while it is open, sends to the
// thread still served, hooks and the dialog observer seeing it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/dialog_control.h>
#include <winplat/ui_agent_control.h>

#include <atomic>
#include <string>
#include <thread>

#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Opens message boxes with MessageBoxW and checks them from inside the call, since it blocks the
// test until the box is answered. The answer comes from an agent rule or from a dialog observer,
// and the UI log then tells which one gave it. What the box showed is gathered while it is open,
// by a hook that copies it into a global or by a second thread, and compared after the call has
// returned. The observer is cleared after each test, before the base fixture's own teardown.
class MessageBoxDialogTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::SetDialogObserver(nullptr);
    MachineTest::TearDown();
  }
};

// The zeroed buffer turns a failed read into an empty string; text beyond 127 characters is cut.
std::u16string text_of(HWND h) {
  char16_t buf[128] = {};
  GetWindowTextW(h, buf, 128);
  return buf;
}

// Holds copies of the texts, because the box and its controls no longer exist when the test
// compares them.
struct SeenBox {
  HWND hwnd = nullptr;
  std::u16string caption, cls, text, yes, no;
};
// A hook procedure gets no pointer to data of its caller, so the result has to travel through a
// global.
SeenBox g_box;

// A WH_CALLWNDPROC hook runs before the window gets the message. At WM_INITDIALOG the controls
// already exist, so their texts can be read here; other messages are just passed on.
LRESULT CALLBACK watch_box(int code, WPARAM wp, LPARAM lp) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->message == WM_INITDIALOG) {
    char16_t cls[16] = {};
    GetClassNameW(cwp->hwnd, cls, 16);
    g_box = {cwp->hwnd, text_of(cwp->hwnd), cls, text_of(GetDlgItem(cwp->hwnd, 0xFFFF)),
             text_of(GetDlgItem(cwp->hwnd, IDYES)), text_of(GetDlgItem(cwp->hwnd, IDNO))};
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(MessageBoxDialogTest, TheBoxIsADialogWithTheTextAndTheStylesButtonsThatHooksSee) {
  g_box = {};
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &watch_box, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  winplat::AgentRule rule;
  rule.caption = u"Tape";
  rule.answer = IDNO;
  winplat::AddAgentRule(rule);
  // The rule matches on the caption and answers IDNO, so the call returns without anybody at the
  // screen.
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the tape?", u"Tape", MB_YESNO | MB_ICONQUESTION), IDNO);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_box.caption, u"Tape");
  EXPECT_EQ(g_box.cls, u"#32770");
  EXPECT_EQ(g_box.text, u"Replace the tape?");
  EXPECT_EQ(g_box.yes, u"&Yes");
  EXPECT_EQ(g_box.no, u"&No");
  EXPECT_FALSE(IsWindow(g_box.hwnd));
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].by, "rule 1");
}

TEST_F(MessageBoxDialogTest, WhileTheBoxWaitsItsOwnerIsDisabledAndSendsToTheThreadAreAnswered) {
  Handler handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) return 1125;
    return std::nullopt;
  };
  HWND owner = make_window(&handler, nullptr);
  winplat::AgentRule rule;
  rule.answer = IDOK;
  // The delay keeps the box open long enough for the second thread to look at the owner and get
  // its send answered.
  rule.delay_ms = 400;
  winplat::AddAgentRule(rule);
  std::atomic<bool> owner_enabled{true};
  LRESULT answer = 0;
  std::thread runtime([&] {
    while (winplat::OpenModalDialogs().empty()) Sleep(1);
    owner_enabled = IsWindowEnabled(owner);
    // A send to a window of another thread waits until that thread handles messages, so it returns
    // here only if the box's loop serves them.
    answer = SendMessageW(owner, WM_USER, 0, 0);  // a box that only slept would never answer this
  });
  EXPECT_EQ(MessageBoxW(owner, u"Printing", u"Status", MB_OK), IDOK);
  // The join comes before the checks because answer is a plain variable written by the other
  // thread.
  runtime.join();
  EXPECT_EQ(answer, 1125);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(MessageBoxDialogTest, TheObserverMayPressAButton) {
  winplat::SetDialogObserver([](const winplat::ShownDialog& d) {
    // Returning false declines a box that is not the expected one.
    if (d.kind != "messagebox" || d.text != u"Continue?") return false;
    PostMessageW(d.hwnd, WM_COMMAND, IDCANCEL, 0);
    return true;
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Setup", MB_OKCANCEL), IDCANCEL);
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].by, "observer");
  EXPECT_EQ(log[0].answer, IDCANCEL);
}

TEST_F(MessageBoxDialogTest, EscapeClosesAnOkBoxAsOkAndAMissingOwnerIsRefused) {
  winplat::SetDialogObserver([](const winplat::ShownDialog& d) {
    // The key goes to the control with the focus, as real input would. IsDialogMessageW turns
    // Escape into a cancel, which a box with just an OK button reports as IDOK.
    MSG m{GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}, 0};
    EXPECT_TRUE(IsDialogMessageW(d.hwnd, &m));
    return true;
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Setup", MB_OK), IDOK);
  SetLastError(0xDEAD);
  // With an owner that is no window the box is not shown, and 0, which is no button's id, is
  // returned.
  EXPECT_EQ(MessageBoxW(reinterpret_cast<HWND>(0x4321), u"x", u"y", MB_OK), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

}  // namespace
