// The modal loop: DialogBoxParamW disables its owner, serves posted and sent messages while it runs,
// ends on EndDialog from any thread, tells the dialog observer, and its guard ends an unanswered run.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/dialog_control.h>
#include <winplat/ui_agent_control.h>

#include <thread>
#include <vector>

#include "dialog_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Runs template 101 through DialogBoxParamW, which blocks until something ends the dialog, so each
// test arranges the end beforehand. It comes from the dialog's handler, another thread, an
// observer, an agent rule, WM_QUIT or the guard. The handlers are lambdas passed as the dialog's
// parameter; they note what they see in locals that are checked after the run. Several tests then
// read the UI log for who answered. The observer and the guard are set back after each test,
// before the base fixture's teardown.
class ModalTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::SetDialogObserver(nullptr);
    winplat::SetDialogGuard(0);
    MachineTest::TearDown();
  }
};

TEST_F(ModalTest, TheOwnerIsDisabledWhileTheDialogRunsAndPostedMessagesArrive) {
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND seen = nullptr;
  bool owner_enabled = true;
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    if (msg == WM_INITDIALOG) {
      seen = h;
      // Posted, not sent: the message waits in the queue until the modal loop runs, and by then
      // the dialog is shown and its owner disabled. Looking at either during WM_INITDIALOG would
      // be too early.
      PostMessageW(h, WM_USER, 0, 0);
    }
    if (msg == WM_USER) {
      owner_enabled = IsWindowEnabled(owner);
      EXPECT_TRUE(IsWindowVisible(h));
      EndDialog(h, 77);
      return TRUE;
    }
    return std::nullopt;
  };
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), owner, &test_dialog_proc, param(&handler)), 77);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The window is destroyed before DialogBoxParamW returns, so just the result outlives the run.
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(GetWindow(seen, GW_OWNER), nullptr);
  DestroyWindow(owner);
}

TEST_F(ModalTest, TheOwnerHasTheFocusAgainAfterTheRunADialogOnTheControlThatHadIt) {
  DialogHandler nothing = [](HWND, UINT, WPARAM, LPARAM) -> std::optional<INT_PTR> { return std::nullopt; };
  // This modeless dialog stays open through all cases as the window that the modal run has to give
  // the focus back to.
  HWND dialog = CreateDialogParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&nothing));
  ShowWindow(dialog, SW_SHOW);
  HWND plain = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND plainChild = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, plain, nullptr,
                                    nullptr, nullptr);
  // Each case sets the focus, runs a dialog and compares where the focus ends. A dialog remembers
  // its focused control, while a plain window gets the focus itself and not its child.
  struct Case {
    const char* what;
    HWND focused, expected;
    bool hiddenMeanwhile;
  } const cases[] = {
      {"a dialog's check box", GetDlgItem(dialog, 1003), GetDlgItem(dialog, 1003), false},
      {"a plain window's child", plainChild, plain, false},
      // The dialog's first control that takes the focus instead.
      {"a dialog's check box hidden during the run", GetDlgItem(dialog, 1003), GetDlgItem(dialog, 1002), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetFocus(c.focused);
    HWND focusInside = nullptr;
    DialogHandler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
      if (msg == WM_INITDIALOG) PostMessageW(h, WM_USER, 0, 0);
      if (msg == WM_USER) {
        focusInside = GetFocus();
        // Hidden while the modal dialog is still open, the remembered control cannot take the
        // focus back, which forces the choice of another one.
        if (c.hiddenMeanwhile) ShowWindow(c.focused, SW_HIDE);
        EndDialog(h, 1);
        return TRUE;
      }
      return std::nullopt;
    };
    // The owner passed here is the focused control, a child window; the run has to work with the
    // top-level window it belongs to.
    EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), c.focused, &test_dialog_proc, param(&handler)), 1);
    // Shows that the focus really left the control, without which finding it there afterwards
    // would prove nothing.
    EXPECT_NE(focusInside, c.focused);
    EXPECT_EQ(GetFocus(), c.expected);
  }
  DestroyWindow(plain);
  DestroyWindow(dialog);
}

TEST_F(ModalTest, AnotherThreadsSendIsAnsweredAndItsEndDialogEndsTheRun) {
  std::thread worker;
  LRESULT answer = 0;
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    if (msg == WM_INITDIALOG) {
      // The handle is captured by value because the handler's parameter is gone when the thread
      // uses it; answer outlives the thread, which is joined below.
      worker = std::thread([&, h] {
        // The dialog may still be initializing at this point; the send waits until its thread
        // serves messages. EndDialog follows the answer, so the run cannot end before the send is
        // done.
        answer = SendMessageW(h, WM_USER + 1, 0, 0);
        EndDialog(h, 9);
      });
    }
    if (msg == WM_USER + 1) {
      // A dialog procedure's return value just says whether it handled the message. The result for
      // the sender goes into DWLP_MSGRESULT, so the worker gets 5 and not TRUE.
      SetWindowLongPtrW(h, DWLP_MSGRESULT, 5);
      return TRUE;
    }
    return std::nullopt;
  };
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler)), 9);
  worker.join();
  EXPECT_EQ(answer, 5);
}

TEST_F(ModalTest, TheObserverIsToldOfTheShownDialogAndMayAnswerIt) {
  std::vector<winplat::ShownDialog> open;
  winplat::SetDialogObserver([&](const winplat::ShownDialog& d) {
    // The list is copied while the dialog is open, because it is empty again after the run.
    open = winplat::OpenModalDialogs();
    EXPECT_TRUE(IsWindowVisible(d.hwnd));
    PostMessageW(d.hwnd, WM_COMMAND, IDOK, 0);
    return true;
  });
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM wp, LPARAM) -> std::optional<INT_PTR> {
    // The posted IDOK does not close the dialog by itself; the handler has to turn it into
    // EndDialog.
    if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
      EndDialog(h, IDOK);
      return TRUE;
    }
    return std::nullopt;
  };
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler)), IDOK);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].kind, "dialog");
  // A template given by number is named with a hash sign before it.
  EXPECT_EQ(open[0].source, u"#101");
  EXPECT_EQ(open[0].caption, u"Orbell Test");
  EXPECT_EQ(open[0].tid, GetCurrentThreadId());
  EXPECT_TRUE(winplat::OpenModalDialogs().empty());
}

// The hook procedure has no parameter for caller data, so the handle it saw is kept in a global.
HWND g_init_seen;
LRESULT CALLBACK watch_init(int code, WPARAM wp, LPARAM lp) {
  auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
  if (cwp->message == WM_INITDIALOG) g_init_seen = cwp->hwnd;
  return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(ModalTest, CallWndProcHooksSeeTheDialogsInitDialog) {
  g_init_seen = nullptr;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &watch_init, nullptr, GetCurrentThreadId());
  HWND dlg = nullptr;
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    if (msg == WM_INITDIALOG) {
      dlg = h;
      // Ending the dialog during WM_INITDIALOG is allowed: the run returns 3 without waiting for
      // further messages.
      EndDialog(h, 3);
    }
    return std::nullopt;
  };
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler)), 3);
  // The hook and the dialog's own handler must have seen the same window.
  EXPECT_EQ(g_init_seen, dlg);
  UnhookWindowsHookEx(hook);
}

TEST_F(ModalTest, AMachineRuleAnswersATemplateDialogAfterItsDelayAndTheEndIsRecorded) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.dialog = u"#101";
  rule.text = u"Name";
  rule.answer = IDCANCEL;
  // The rule waits 200 ms and the handler's timer fires after 100 ms, so the timer finds the
  // dialog still open. If the delay were shortened below the timer's period, open_at_100 would
  // stay false.
  rule.delay_ms = 200;
  winplat::AddAgentRule(rule);
  bool open_at_100 = false;
  DialogHandler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    if (msg == WM_INITDIALOG) SetTimer(h, 1, 100, nullptr);
    if (msg == WM_TIMER) {
      KillTimer(h, 1);
      open_at_100 = IsWindowVisible(h);
    }
    return std::nullopt;
  };
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&handler)), IDCANCEL);
  EXPECT_TRUE(open_at_100);
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "dialog");
  EXPECT_EQ(log[0].text, u"Name");  // the hidden static text is not what a person reads
  EXPECT_EQ(log[0].answer, IDCANCEL);
  EXPECT_EQ(log[0].by, "rule 1");
  // The rule counts its use, which shows that it gave the answer once.
  EXPECT_EQ(winplat::AgentRules()[0].used, 1u);
}

// A program of its own: shows template 101 modally and exits with the dialog's result.
TESTKIT_CHILD(template_dialog) {
  DialogHandler none;
  return static_cast<int>(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&none)));
}

TEST_F(ModalTest, AnotherProcesssDialogIsAnsweredByTheMachinesRules) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.caption = u"Orbell Test";
  rule.answer = IDOK;
  // The rule must be in place before the child starts, since nothing in this process can answer
  // the child's dialog while run_child waits.
  winplat::AddAgentRule(rule);
  // The child exits with its dialog's result, so the rule's answer comes back as the exit code.
  EXPECT_EQ(testkit::run_child("template_dialog"), IDOK);
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  // The log belongs to the machine and not to one process, so the entry written for the child can
  // be read here.
  EXPECT_NE(log[0].pid, GetCurrentProcessId());
  EXPECT_EQ(log[0].fields["dialog"], "#101");
  EXPECT_EQ(log[0].by, "rule 1");
}

TEST_F(ModalTest, WmQuitEndsTheRunAndIsPostedAgainForTheCallersLoop) {
  DialogHandler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<INT_PTR> {
    // The quit request is made inside the dialog, but it is meant for the message loop of the code
    // that opened it.
    if (msg == WM_INITDIALOG) PostQuitMessage(4);
    return std::nullopt;
  };
  HWND owner = CreateWindowExW(0, u"Static", u"", WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DialogBoxParamW(self(), MAKEINTRESOURCEW(101), owner, &test_dialog_proc, param(&handler));
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG m{};
  // GetMessageW returns FALSE for WM_QUIT. Had the modal loop swallowed the request, this call
  // would find an empty queue and wait.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, UINT{WM_QUIT});
  EXPECT_EQ(m.wParam, 4u);
  DestroyWindow(owner);
}

TEST_F(ModalTest, TheGuardEndsAnUnansweredDialogAndRecordsIt) {
  winplat::SetDialogGuard(300);
  DialogHandler none;
  SetLastError(0xDEAD);
  // The empty handler answers nothing and no rule or observer is set, so the guard is what ends
  // the run, with -1 and ERROR_TIMEOUT instead of a button's id.
  EXPECT_EQ(DialogBoxParamW(self(), MAKEINTRESOURCEW(101), nullptr, &test_dialog_proc, param(&none)), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_TIMEOUT});
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "dialog");
  EXPECT_EQ(log[0].by, "unanswered");
  EXPECT_EQ(log[0].caption, u"Orbell Test");
  EXPECT_EQ(log[0].fields["dialog"], "#101");
  winplat::ClearUiLog();  // recorded on purpose: the fixture fails a test that leaves one
  EXPECT_TRUE(winplat::OpenModalDialogs().empty());
}

}  // namespace
