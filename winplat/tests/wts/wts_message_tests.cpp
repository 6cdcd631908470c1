// WTSSendMessageW: each active session's scripted user answers; IDASYNC without waiting; IDTIMEOUT when
// nobody answers in time (on a fast clock).
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>
#include <winuser.h>
#include <wtsapi32.h>

#include <map>

#include "base/clock.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"
#include "testkit/ui_agent.h"

static_assert(IDASYNC == 32001 && IDTIMEOUT == 32000);

namespace {

class WtsMessageTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::SetMachineSetting("sessions", "0", "Services,Disconnected");
    winplat::SetMachineSetting("sessions", "1", "Console,Active,User");
    winplat::SetMachineSetting("sessions", "2", "RDP-Tcp#0,Active,Guest,LAPTOP7");
    winplat::SetMachineSetting("sessions", "3", "RDP-Tcp#1,Disconnected,Clerk");
  }
  void TearDown() override {
    winplat::clock::set_scale(1);
    MachineTest::TearDown();
  }
  static void answer_in_session(DWORD session, int button, DWORD delay_ms = 0, unsigned times = 0) {
    winplat::AgentRule rule;
    rule.times = times;
    rule.kind = "wtsmessage";
    rule.session = session;
    rule.answer = button;
    rule.delay_ms = delay_ms;
    winplat::AddAgentRule(rule);
  }
  // Title and text with their lengths in bytes, the terminator included.
  static BOOL send(DWORD session, DWORD style, DWORD timeout_s, DWORD* response, BOOL wait = TRUE) {
    WCHAR title[] = u"ORBELL VT-M3100";
    WCHAR text[] = u"The tape has run out.";
    return WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, session, title, sizeof title, text, sizeof text, style, timeout_s,
                           response, wait);
  }
};

}  // namespace

TEST_F(WtsMessageTest, EveryActiveSessionIsAnsweredByItsOwnUser) {
  answer_in_session(1, IDRETRY);
  answer_in_session(2, IDCANCEL);
  PWTS_SESSION_INFOW info = nullptr;
  DWORD count = 0;
  ASSERT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &info, &count));
  std::map<DWORD, DWORD> answers;
  for (DWORD i = 0; i < count; ++i) {
    if (info[i].State != WTSActive) continue;
    DWORD response = 0;
    ASSERT_TRUE(send(info[i].SessionId, MB_RETRYCANCEL | MB_ICONWARNING, 30, &response)) << info[i].SessionId;
    answers[info[i].SessionId] = response;
  }
  WTSFreeMemory(info);
  EXPECT_EQ(answers, (std::map<DWORD, DWORD>{{1, IDRETRY}, {2, IDCANCEL}}));

  auto log = testkit::UiLogOf("wtsmessage");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].session, 1u);
  EXPECT_EQ(log[1].session, 2u);
  EXPECT_EQ(log[1].caption, u"ORBELL VT-M3100");  // the terminator counted in the length is not text
  EXPECT_EQ(log[1].text, u"The tape has run out.");
  EXPECT_EQ(log[1].style, static_cast<DWORD>(MB_RETRYCANCEL | MB_ICONWARNING));
}

TEST_F(WtsMessageTest, LengthsInBytesBoundTheText) {
  WCHAR title[] = u"Printer";
  WCHAR text[] = u"Cover open";
  DWORD response = 0;
  ASSERT_TRUE(WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, 1, title, 4 * sizeof(WCHAR), text, 5 * sizeof(WCHAR), MB_OK, 0,
                              &response, TRUE));
  EXPECT_EQ(response, static_cast<DWORD>(IDOK));
  auto log = testkit::UiLogOf("wtsmessage");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].caption, u"Prin");
  EXPECT_EQ(log[0].text, u"Cover");
  EXPECT_EQ(log[0].by, "default");
}

TEST_F(WtsMessageTest, NotWaitingAnswersIdAsyncAtOnce) {
  answer_in_session(1, IDOK, 60000);
  DWORD response = 0;
  ASSERT_TRUE(send(1, MB_OKCANCEL, 30, &response, FALSE));
  EXPECT_EQ(response, static_cast<DWORD>(IDASYNC));
  auto log = testkit::UiLogOf("wtsmessage");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].fields["wait"], "no");
}

TEST_F(WtsMessageTest, NobodyAnsweringInTimeGivesIdTimeout) {
  winplat::clock::set_scale(1000);  // 30 simulated seconds pass in 30 ms
  testkit::IgnoreBox(u"tape", 1);
  answer_in_session(1, IDOK, 31000, 1);  // too late for a 30-second time-out
  answer_in_session(1, IDCANCEL, 29000);
  struct Case {
    DWORD response;
    const char* by;
  } expected[] = {{IDTIMEOUT, "timeout"}, {IDTIMEOUT, "timeout"}, {IDCANCEL, "rule 3"}};
  for (const auto& e : expected) {
    DWORD response = 0;
    ASSERT_TRUE(send(1, MB_OKCANCEL, 30, &response));
    EXPECT_EQ(response, e.response) << e.by;
  }
  auto log = testkit::UiLogOf("wtsmessage");
  ASSERT_EQ(log.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(log[i].by, expected[i].by) << i;
}

TEST_F(WtsMessageTest, SessionsWithoutADesktopAndBadArgumentsFail) {
  DWORD response = 0;
  struct Case {
    const char* what;
    DWORD session;
    DWORD style;
    DWORD* response;
    DWORD error;
  } cases[] = {
      {"disconnected services session", 0, MB_OK, &response, ERROR_FILE_NOT_FOUND},
      {"disconnected user session", 3, MB_OK, &response, ERROR_FILE_NOT_FOUND},
      {"no such session", 9, MB_OK, &response, ERROR_FILE_NOT_FOUND},
      {"no response", 1, MB_OK, nullptr, ERROR_INVALID_PARAMETER},
      {"not a box type", 1, 9, &response, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(send(c.session, c.style, 30, c.response)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_TRUE(testkit::UiLogOf("wtsmessage").empty());
  // The caller's own session.
  ASSERT_TRUE(send(WTS_CURRENT_SESSION, MB_OK, 30, &response));
  EXPECT_EQ(testkit::UiLogOf("wtsmessage").at(0).session, 1u);
}
