// Who may send commands: the broker relays to a status monitor only the spooler's account and the
// monitor's own user on this machine; anybody else is refused and nothing is shown.
#include <gtest/gtest.h>

#include "statusmon_fixture.h"
#include "testkit/child.h"
#include "testkit/ui_agent.h"

namespace statusmontest {
namespace {

class Trust : public StatusMonitorTest {};

LMUI_COMMAND Box() {
  LMUI_COMMAND c = Command(LMUI_CMD_MESSAGE_BOX);
  SetTitle(c, u"Forged");
  SetText(c, u"Forged question");
  c.style = MB_OK;
  return c;
}

TEST_F(Trust, OtherAccountsAndOtherMachinesAreRefused) {
  testkit::AnswerBox(u"Forged question", IDOK);
  StartServing();
  std::u16string self = brokertest::InstallSelf();
  ASSERT_FALSE(self.empty());
  testkit::Process other = brokertest::StartChildAs(self, "Guest", 1, "lmui_box", {});
  ASSERT_TRUE(other);
  EXPECT_EQ(other.finish(brokertest::kProcessWaitMs), 0u) << "another account was answered";

  POU_SESSION_INFO remote = RtouOpenSessionByAddrW(kServer, 1, u"127.0.0.1", u"User");
  ASSERT_NE(remote, nullptr);
  LMUI_COMMAND c = Box();
  LMUI_RESULT answer{};
  DWORD got = 0;
  EXPECT_FALSE(RtouSendMessage(remote, &c, sizeof c, &answer, sizeof answer, &got)) << "another machine";
  RtouCloseSession(remote);
  EXPECT_TRUE(testkit::UiLogOf("messagebox").empty());

  // The monitor's own user still is.
  EXPECT_EQ(testkit::run_child("lmui_box", {}), 1);
  EXPECT_EQ(testkit::UiLogOf("messagebox").size(), 1u);
  Close();
}

}  // namespace
}  // namespace statusmontest

// Sends a message box to the test's status monitor: 1 when it was answered, 0 when refused.
TESTKIT_CHILD(lmui_box) {
  if (!CouInitLibrary()) return 10;
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(statusmontest::kServer, 1, nullptr, u"User");
  if (!session) return 0;
  LMUI_COMMAND c = statusmontest::Box();
  LMUI_RESULT answer{};
  DWORD got = 0;
  const BOOL ok = RtouSendMessage(session, &c, sizeof c, &answer, sizeof answer, &got);
  RtouCloseSession(session);
  return ok && answer.result == 1 ? 1 : 0;
}
