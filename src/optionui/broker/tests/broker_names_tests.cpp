// Which registration a request reaches when several sessions and accounts hold one name, who may hold
// the session managers' name, and how many names one process may hold: through the package's broker,
// with servers and clients in processes of their own under the accounts and sessions of each case.
#include <gtest/gtest.h>
#include <winplat/process_control.h>

#include <string>
#include <vector>

#include "broker_fixture.h"
#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_session.h"

namespace {

constexpr WCHAR kTableStop[] = u"Global\\BrokerTest.TableStop";
constexpr int kNoServerExit = 50;

}  // namespace

// args: server name, tag. Answers every request with the tag until "BrokerTest.TableStop".
TESTKIT_CHILD(named_server) {
  if (args.size() != 2 || !CouInitLibrary()) return 10;
  HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, kTableStop);
  if (!stop) return 11;
  POU_SERVER_INFO server = RtouInitServerW(brokertest::Wide(args[0]).c_str());
  if (!server) return 12;
  static std::string tag;
  tag = args[1];
  auto answer = [](POU_SERVER_INFO s, POU_MESSAGE_INFO m, LPVOID, LPBYTE, DWORD) {
    RtouResponseMessage(s, m, tag.data(), static_cast<DWORD>(tag.size()));
    RtouCloseMessage(s, m);
  };
  if (!RtouSetMessageCallback(server, answer, nullptr)) return 13;
  WaitForSingleObject(stop, brokertest::kProcessWaitMs);
  CloseHandle(stop);
  return RtouCloseServer(server) ? 0 : 14;
}

// args: server name, user name ("-": none). Exit code: the tag that answered, kNoServerExit when the
// broker found no server to take the request, 60 + 1 on any other failure.
TESTKIT_CHILD(ask_server) {
  if (args.size() != 2 || !CouInitLibrary()) return 70;
  std::u16string user = brokertest::Wide(args[1]);
  POU_SESSION_INFO s =
      RtouOpenSessionByAddrW(brokertest::Wide(args[0]).c_str(), 1, nullptr, args[1] == "-" ? nullptr : user.c_str());
  if (!s) return 71;
  char reply[16] = {};
  DWORD got = 0;
  BOOL ok = RtouSendMessage(s, "who", 3, reply, sizeof(reply), &got);
  DWORD error = RtouGetLastError();
  RtouCloseSession(s);
  if (ok) return got == 1 && reply[0] >= '1' && reply[0] <= '9' ? reply[0] - '0' : 72;
  return error == OU_ERR_CONNECT ? kNoServerExit : 61;
}

namespace brokertest {
namespace {

class BrokerNames : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    UseThreeSessions();
    self_ = InstallSelf();
    ASSERT_FALSE(self_.empty());
    stop_ = CouCreatePublicAccessibleEvent(TRUE, FALSE, kTableStop);
    ASSERT_NE(stop_, nullptr);
    // As SYSTEM, as it runs in service: only SYSTEM may open the private pipes of every account.
    StartBrokerService();
  }
  void TearDown() override {
    SetEvent(stop_);
    for (testkit::Process& server : servers_) EXPECT_EQ(server.finish(kProcessWaitMs), 0u);
    CloseHandle(stop_);
    BrokerTest::TearDown();
  }
  // A server under `name` as `user` at `session`, answering `tag`; waits until the broker counts it.
  void Serve(const char* user, DWORD session, const std::string& name, const std::string& tag) {
    DWORD before = CouCallServerProcEx(2);
    servers_.push_back(StartChildAs(self_, user, session, "named_server", {name, tag}));
    ASSERT_TRUE(servers_.back()) << GetLastError();
    for (DWORD waited = 0; waited < kProcessWaitMs && CouCallServerProcEx(2) == before; waited += 20) Sleep(20);
    ASSERT_EQ(CouCallServerProcEx(2), before + 1) << user << " did not register " << name;
  }
  DWORD Ask(const char* user, DWORD session, const std::string& name, const std::string& userName) {
    testkit::Process client = StartChildAs(self_, user, session, "ask_server", {name, userName});
    return client ? client.finish(kProcessWaitMs) : 0xFFFFFFFFu;
  }
  std::u16string self_;
  HANDLE stop_ = nullptr;
  std::vector<testkit::Process> servers_;
};

TEST_F(BrokerNames, AUserNameSelectsThatAccountsServerAndNothingFallsBackToTheOldest) {
  Serve("User", 1, "shared", "1");
  Serve("Alice", 2, "shared", "2");
  Serve("LOCAL SERVICE", 0, "shared", "3");
  Serve("User", 1, "lonely", "4");
  struct Case {
    const char* who;
    DWORD session;
    const char* name;
    const char* userName;
    DWORD answeredBy;
  };
  const Case cases[] = {
      {"User", 1, "shared", "-", 1},
      {"Alice", 2, "shared", "-", 2},
      {"SYSTEM", 0, "shared", "-", kNoServerExit},  // three holders, none its own
      {"SYSTEM", 0, "shared", "Alice", 2},
      {"SYSTEM", 0, "shared", "User", 1},
      {"SYSTEM", 0, "shared", "Nobody", kNoServerExit},
      {"Guest", 1, "shared", "-", kNoServerExit},  // same session, another account
      {"Alice", 2, "shared", "User", 1},
      {"SYSTEM", 0, "lonely", "-", 4},  // the only holder
      {"SYSTEM", 0, "lonely", "Alice", kNoServerExit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Ask(c.who, c.session, c.name, c.userName), c.answeredBy)
        << c.who << " in session " << c.session << " asking " << c.name << " for " << c.userName;
}

// Only the broker's own program, run by the session's logged-on user, may hold the managers' name.
TEST_F(BrokerNames, TheManagersNameBelongsToTheSessionUsersManager) {
  EXPECT_EQ(StatusOf(PipeExchange(Request(OU_MSG_CMD_REGISTER, u"ORBELLSManageWindow"))),
            static_cast<DWORD>(ERROR_ACCESS_DENIED))
      << "another program of the session's user";
  struct Case {
    const char* user;
    DWORD session;
  };
  const Case refused[] = {{"LOCAL SERVICE", 0}, {"SYSTEM", 0}, {"Guest", 1}, {"Alice", 1}};
  for (const Case& c : refused) {
    HANDLE token = winplat::CreateSessionToken(c.user, c.session);
    testkit::StartOptions options;
    options.token = token;
    testkit::Process manager = testkit::start_process(u"\"" + program_ + u"\" -uimanage", options);
    CloseHandle(token);
    ASSERT_TRUE(manager) << c.user;
    EXPECT_EQ(manager.finish(kProcessWaitMs), 3u) << c.user << " in session " << c.session;
  }
  EXPECT_EQ(CouCallServerProcEx(2), 0u);
}

TEST_F(BrokerNames, OneProcessHoldsAtMost64Names) {
  auto name = [](int i) { return u"many." + Wide(std::to_string(i)); };
  for (int i = 0; i < 64; ++i) ASSERT_EQ(StatusOf(PipeExchange(Request(OU_MSG_CMD_REGISTER, name(i)))), 0u) << i;
  EXPECT_EQ(StatusOf(PipeExchange(Request(OU_MSG_CMD_REGISTER, name(64)))), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_EQ(StatusOf(PipeExchange(Request(OU_MSG_CMD_UNREGISTER, name(3)))), 0u);
  EXPECT_EQ(StatusOf(PipeExchange(Request(OU_MSG_CMD_REGISTER, name(64)))), 0u);
  EXPECT_EQ(CouCallServerProcEx(2), 64u);
  for (int i = 0; i <= 64; ++i) PipeExchange(Request(OU_MSG_CMD_UNREGISTER, name(i)));
}

}  // namespace
}  // namespace brokertest
