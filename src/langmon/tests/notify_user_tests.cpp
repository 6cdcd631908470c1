// A message for a job without a status monitor: which terminal session shows it, whose answer counts,
// and that nobody's silence holds the spooler's thread for good.
#include <gtest/gtest.h>
#include <winplat/clock_control.h>
#include <winplat/control.h>

#include <string>
#include <vector>

#include "langmon/lmui_commands.h"
#include "langmon/os_classify.h"
#include "lm_test_support.h"
#include "session_fixture.h"
#include "testkit/machine_test.h"
#include "testkit/ui_agent.h"

namespace lmtest {
namespace {

// Clears process-wide state around the tests: the kept OS code, the clock's speed and planted
// faults. A test that sets version 5.0 or a fast clock would otherwise change the ones after it.
class MODEL_SUITE(NotifyUser) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ForgetOsVersion();
  }
  void TearDown() override {
    winplat::SetTimeScale(1);
    winplat::ClearFaults();
    ForgetOsVersion();
    MachineTest::TearDown();
  }
};

// Has the simulated user of one session press the given button; the rule is bound to that session.
int AnswerIn(DWORD session, int button) {
  winplat::AgentRule rule;
  rule.session = session;
  rule.answer = button;
  return winplat::AddAgentRule(rule);
}

struct Shown {
  std::string kind;
  DWORD session;
};

std::vector<Shown> ShownBoxes() {
  std::vector<Shown> shown;
  for (const auto& e : winplat::ReadUiLog()) shown.push_back({e.kind, e.session});
  return shown;
}

// One arrangement of terminal sessions and its outcome. shownIn lists only boxes that appeared, so
// a failed send has no entry there.
struct Row {
  const char* name;
  std::vector<std::pair<const char*, const char*>> sessions;  // machine.ini [sessions]
  std::vector<std::pair<DWORD, int>> answers;                 // session, button
  bool failSecondSend;
  DWORD returned;
  std::vector<DWORD> shownIn;  // sessions in order of showing
};

// Active sessions are sent the message in turn, and a later answer replaces an earlier one: IDYES
// in session 1, then IDNO in session 2, returns IDNO. The current session is used only when none
// is active.
TEST_F(MODEL_SUITE(NotifyUser), SessionTable) {
  const Row rows[] = {
      {"console active, services disconnected",
       {{"0", "Services,Disconnected"}, {"1", "Console,Active,User"}},
       {{1, IDYES}}, false, IDYES, {1}},
      {"one active, one disconnected: shown once",
       {{"0", "Services,Disconnected"}, {"1", "Console,Disconnected,User"}, {"2", "RDP-Tcp#0,Active,Alice"}},
       {{1, IDYES}, {2, IDNO}}, false, IDNO, {2}},
      {"two active: the last answer counts",
       {{"0", "Services,Disconnected"}, {"1", "Console,Active,User"}, {"2", "RDP-Tcp#0,Active,Alice"}},
       {{1, IDYES}, {2, IDNO}}, false, IDNO, {1, 2}},
      {"a failed send keeps the previous answer",
       {{"0", "Services,Disconnected"}, {"1", "Console,Active,User"}, {"2", "RDP-Tcp#0,Active,Alice"}},
       {{1, IDYES}, {2, IDNO}}, true, IDYES, {1}},
      {"no active session: the current one",
       {{"0", "Services,Disconnected"}, {"1", "Console,Connected,User"}},
       {{1, IDNO}}, false, IDNO, {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh machine, or sessions, answer rules and log entries of earlier rows
    // would remain; session 2 would still be active in the last row.
    TearDown();
    SetUp();
    for (const auto& [id, line] : row.sessions) winplat::SetMachineSetting("sessions", id, line);
    for (const auto& [session, button] : row.answers) AnswerIn(session, button);
    // Lets the first send pass and fails the second, so the IDYES from session 1 is what remains.
    if (row.failSecondSend) winplat::FailNext("WTSSendMessageW", ERROR_NOT_ENOUGH_MEMORY, 1, 1);
    EXPECT_EQ(NotifyUser(u"Label text", u"ORBELL", MB_YESNO), row.returned);
    winplat::ClearFaults();
    auto shown = ShownBoxes();
    // Asserted, because the loop below indexes both lists with one counter.
    ASSERT_EQ(shown.size(), row.shownIn.size());
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].kind, "wtsmessage");
      EXPECT_EQ(shown[i].session, row.shownIn[i]);
    }
  }
}

// The message comes to the foreground, with its caption and text as given.
TEST_F(MODEL_SUITE(NotifyUser), ForegroundWithCaptionAndText) {
  AnswerIn(1, IDOK);
  EXPECT_EQ(NotifyUser(u"Tape end", u"ORBELL VT", 0x40), DWORD(IDOK));
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  // The 0x40 passed in plus MB_SETFOREGROUND, 0x10000.
  EXPECT_EQ(log[0].style, 0x10040u);
  EXPECT_EQ(log[0].caption, u"ORBELL VT");
  EXPECT_EQ(log[0].text, u"Tape end");
}

// On the oldest systems the message is a plain message box of the spooler's own.
TEST_F(MODEL_SUITE(NotifyUser), PlainBoxOnTheOldestSystems) {
  winplat::SetMachineSetting("os", "MajorVersion", "5");
  winplat::SetMachineSetting("os", "MinorVersion", "0");
  ForgetOsVersion();
  // If the settings did not lead to 103, the kind of box checked below would prove nothing.
  ASSERT_EQ(ClassifyOsVersion(), 103);
  AnswerIn(1, IDCANCEL);
  EXPECT_EQ(NotifyUser(u"Text", u"Cap", MB_OKCANCEL), DWORD(IDCANCEL));
  auto shown = ShownBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "messagebox");
}

// Nobody at the desktop answers: the wait ends by its time-out, counted as no answer.
TEST_F(MODEL_SUITE(NotifyUser), UnansweredMessageEndsByItsTimeOut) {
  // GetTickCount follows the same faster clock, so the full time-out is measured although little
  // real time passes.
  winplat::SetTimeScale(1000);
  winplat::AgentRule silent;
  silent.answer = std::nullopt;
  winplat::AddAgentRule(silent);
  DWORD start = GetTickCount();
  // 0 is no button's id, so a caller can tell silence from an answer.
  EXPECT_EQ(NotifyUser(u"Text", u"Cap", MB_OK), 0u);
  DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, kNotifyTimeoutSeconds * 1000);
  // Staying below twice the time-out shows that the wait was not repeated.
  EXPECT_LT(elapsed, 2 * kNotifyTimeoutSeconds * 1000);
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].by, "timeout");
}

// Without a status monitor the senders show the message through the users' sessions, unless the job's
// error log asks for silence.
TEST_F(MODEL_SUITE(NotifyUser), SendersWithoutASession) {
  AnswerIn(1, IDNO);
  PortRecordBox port;
  EXPECT_EQ(SendMessageBox(port.get(), nullptr, u"Busy", u"Cap", 0x10010, IDCANCEL, true), DWORD(IDOK))
      << "OK only: the rule's IDNO is no button of it, so the box takes its default";
  EXPECT_EQ(SendMessageBoxForce(port.get(), nullptr, u"Print?", u"Cap"), DWORD(IDNO));
  auto log = winplat::ReadUiLog();
  ASSERT_EQ(log.size(), 2u);
  // MB_YESNO 0x4, MB_ICONINFORMATION 0x40 and MB_SETFOREGROUND 0x10000; the caller passes no style
  // to this sender.
  EXPECT_EQ(log[1].style, 0x10044u);
  // Emptied so that the checks below see only boxes shown from here on.
  winplat::ClearUiLog();

  port->EscapeFlags = 0x10;
  port->ErrorLogBlock.showMessages = 0;
  // When silence is honoured, the button passed before the last argument comes back without a box,
  // here IDCANCEL.
  EXPECT_EQ(SendMessageBox(port.get(), nullptr, u"Quiet", u"Cap", 0x10040, IDCANCEL, true), DWORD(IDCANCEL));
  EXPECT_TRUE(winplat::ReadUiLog().empty()) << "a silent error log shows nothing";
  EXPECT_EQ(SendMessageBox(port.get(), nullptr, u"Asked", u"Cap", MB_YESNO, IDCANCEL, false), DWORD(IDNO))
      << "a question that does not honour silence is still asked";
  port->ErrorLogBlock.showMessages = 1;
  EXPECT_EQ(SendMessageBox(port.get(), nullptr, u"Shown", u"Cap", MB_YESNO, IDCANCEL, true), DWORD(IDNO));
  // The boxes for "Asked" and "Shown"; the silent call added none.
  EXPECT_EQ(winplat::ReadUiLog().size(), 2u);
}

}  // namespace
}  // namespace lmtest
